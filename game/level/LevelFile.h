#pragma once
// Level descriptions as JSON files (assets/levels/). Loading gives either a complete, validated
// LevelData or one error naming the file and the field; never a partly filled level.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "game/level/LevelData.h"
#include "game/level/LevelFileError.h"

class LevelFile {
public:
    // Format version written to and required in every file.
    static constexpr std::int32_t version = 1;
    // Largest file accepted, bytes; real levels are a few kilobytes.
    static constexpr std::size_t maxBytes = 4u * 1024u * 1024u;

    using Result = std::variant<LevelData, LevelFileError>;

    static Result Load(const std::filesystem::path& path);
    // The file's bytes as Load reads them (stopping just past maxBytes, which Parse refuses), or
    // the error Load would give for an unreadable file.
    static std::variant<std::string, LevelFileError> Read(const std::filesystem::path& path);
    // Parses file contents; `fileName` only names the source in error messages.
    static Result Parse(std::string_view text, const std::string& fileName);
    // The file contents for a level, fields in declaration order.
    static std::string Serialize(const LevelData& level);
    // Writes atomically and durably (a temporary file in the same folder, flushed, renamed over
    // `path`); a failed write keeps the old file whole and says why. A level that would not load back is
    // refused with the error that loading it would give, and nothing is written.
    static std::optional<LevelFileError> Save(const LevelData& level, const std::filesystem::path& path);

    // A cell naming an obstacle template that is not registered, as an error naming the cell and the
    // template (a level with one would stop placing obstacles there). Templates must be registered.
    static std::optional<LevelFileError> CheckTemplates(const LevelData& level, const std::string& fileName);

    LevelFile() = delete;
};
