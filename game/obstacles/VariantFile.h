#pragma once
// Obstacle variant files (assets/obstacles/*.json):
//
//   { "version": 1,
//     "variants": [
//       { "name": "Obstacles/AxeFast", "base": "Obstacles/Axe",
//         "parameters": [ { "name": "PreDelay", "type": "Float", "value": 0.5 } ] } ] }
//
// "type" is "None", "Float", "Int" or "Bool"; "value" must be a number, an integer, a boolean or (for
// None, optional) a text. Loading gives every variant of the file or one error naming the file and
// the field; never a part of the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/obstacles/ObstacleVariant.h"
#include "game/obstacles/VariantFileError.h"

class VariantFile {
public:
    static constexpr std::int32_t version = 1;
    static constexpr std::size_t maxBytes = 1024u * 1024u;
    static constexpr std::size_t maxVariants = 1000;
    static constexpr std::size_t maxParameters = 64;     // per variant
    static constexpr std::size_t maxNameLength = 256;    // names, paths and texts

    using Result = std::variant<std::vector<ObstacleVariant>, VariantFileError>;

    static Result Load(const std::filesystem::path& path);
    // Parses file contents; `fileName` only names the source in error messages.
    static Result Parse(std::string_view text, const std::string& fileName);

    VariantFile() = delete;
};
