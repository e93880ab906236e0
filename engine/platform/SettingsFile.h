#pragma once
// The game's settings file ("settings.ini" in the data folder): "key = value" lines, read once.
// - The caller supplies every known key with its default; keys missing from the file are appended
//   with their defaults (so a user finds every setting there to edit), the rest is left as it was.
// - Lines starting with '#' or ';', blank lines and lines with unknown keys are kept untouched.
// - A line that is not "key = value" is ignored with one log line. A later line for a key wins.
// - A file larger than kMaxBytes is not read (defaults apply, one log line) and not rewritten.
// - Override() sets a value for this run only (command-line flags); it never reaches the file.
// - Set() changes a value and writes it to the file.
// Keys are letters, digits and "._-"; values are the rest of the line after '=', trimmed.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class SettingsFile {
public:
    static constexpr size_t kMaxBytes = 64 * 1024;
    static constexpr const char* kFileName = "settings.ini";

    using Defaults = std::vector<std::pair<std::string, std::string>>;

    // Reads `path` and writes back the missing defaults. A file that cannot be read or written
    // leaves the defaults in force and logs one line; it never throws for the file's content.
    SettingsFile(std::filesystem::path path, const Defaults& defaults);

    // The value of a key: this run's override, else the file's value, else the default.
    // Asking for a key that has no default is a programming error (std::out_of_range).
    const std::string& Get(std::string_view key) const;
    void Override(std::string_view key, std::string value);
    // Stores a value chosen in the game (a settings panel): the key's lines in the file take the new
    // value, other lines stay as they were, and the file is replaced atomically. An override of
    // the key ends. False (one log line) when the file cannot be written; the value holds for the run.
    // Values are one line: line breaks become blanks.
    bool Set(std::string_view key, std::string value);

    const std::filesystem::path& Path() const { return path_; }

    static bool IsValidKey(std::string_view key);

private:
    void Load(const Defaults& defaults);

    std::filesystem::path path_;
    std::map<std::string, std::string, std::less<>> values_;
    std::map<std::string, std::string, std::less<>> overrides_;
};

}  // namespace engine
