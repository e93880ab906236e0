#pragma once
// Keeps a painted atlas in a folder as pages (zstd-packed raw pixels) plus an index, keyed by a version string, so
// that a start with an unchanged painter loads pixels instead of painting them.
//
// Layout of the folder: "index.json" (format, version, page sizes and file hashes, sprite regions) and one
// "page-<key>-<n>.zst" per page, <key> derived from the version. Every file is written to a
// temporary name and renamed into place, the index last, so an interrupted save leaves the
// previous cache readable. Anything missing, damaged or of another version reads as a miss.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/atlas/Atlas.h"
#include "engine/atlas/AtlasBuilder.h"

namespace engine {

class AtlasCache {
public:
    // `folder` is the cache's own folder (made when saving), e.g. <data folder>/atlas.
    explicit AtlasCache(std::filesystem::path folder);

    // A run that never draws needs the sprites' regions but none of their pixels; one that only
    // hands them to the drawing device keeps them packed (AtlasPage::packed) until it does.
    enum class Pixels { Read, Packed, Skip };

    // The stored atlas when its version is `version` and every file reads back whole. With
    // Pixels::Skip the pages keep their sizes but no pixels, and only have to exist.
    std::optional<Atlas> Load(std::string_view version, Pixels pixels = Pixels::Read) const;

    // Stores the atlas under `version`, replacing what was there; false when it could not be
    // written (the previous cache, if any, stays as it was).
    bool Save(const Atlas& atlas, std::string_view version) const;

    struct Result {
        Atlas atlas;
        bool painted = false;  // the cache missed and `paint` ran
        bool saved = false;    // the freshly painted atlas was written back
    };
    // Loads the atlas of `version`, or on a miss lets `paint` fill a builder, builds, saves and
    // returns it. A cache that cannot be written still yields the painted atlas. Unless the
    // pixels are to be read, each page is packed as soon as it is painted, so only one page is
    // ever whole in memory.
    Result LoadOrPaint(std::string_view version, const std::function<void(AtlasBuilder&)>& paint,
                       Pixels pixels = Pixels::Read) const;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace engine
