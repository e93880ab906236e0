#pragma once
// Whole-file writes that a crash or a power cut cannot leave half done: the content goes to a
// temporary file in the same folder, is flushed to the disk, then takes the final name in one step,
// and the folder entry is flushed too.
#include <filesystem>
#include <string_view>

namespace engine {

class AtomicFile {
public:
    // Replaces (or creates) `path` with `content`. Throws PlatformError on any failure.
    static void Write(const std::filesystem::path& path, std::string_view content);

    // Creates `path` with `content` only when nothing exists under that name; returns false (and
    // changes nothing) when something does. Two processes racing here get one winner.
    // Throws PlatformError on any other failure.
    static bool CreateExclusive(const std::filesystem::path& path, std::string_view content);
};

}  // namespace engine
