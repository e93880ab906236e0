/*
 * Loads the variant files of a folder in two phases: the first gathers and checks every variant,
 * the second registers them. The checking loop returns at the first problem, before Register has
 * run for any variant, so a folder that fails leaves no half-registered set behind.
 */
#include "game/scenes/ObstacleVariants.h"

#include <algorithm>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "game/obstacles/ObstacleVariant.h"
#include "game/obstacles/VariantFile.h"

std::optional<VariantFileError> ObstacleVariants::RegisterFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // The loop also ends when listing fails, so this test keeps a partly read folder from passing
    // as complete.
    if (ec) return VariantFileError{folder.string(), "", folder.string() + ": cannot list: " + ec.message()};
    std::sort(files.begin(), files.end());

    std::vector<ObstacleVariant> all;
    std::set<std::string> names;
    for (const auto& path : files) {
        VariantFile::Result result = VariantFile::Load(path);
        if (auto* error = std::get_if<VariantFileError>(&result)) return *error;
        auto& variants = std::get<std::vector<ObstacleVariant>>(result);
        for (size_t i = 0; i < variants.size(); ++i) {
            // The set spans files and holds just the variants accepted so far, so a check sees
            // earlier names and not later ones.
            if (auto problem = variants[i].Check(names)) {
                const std::string file = path.string();
                const std::string field = "variants[" + std::to_string(i) + "]." + problem->field;
                return VariantFileError{file, field, file + ": " + field + ": " + problem->detail};
            }
            names.insert(variants[i].name);
            all.push_back(std::move(variants[i]));
        }
    }
    for (const ObstacleVariant& v : all) v.Register();
    return std::nullopt;
}
