#pragma once
// Reading and writing one atlas page as a zstd frame of its raw RGBA bytes, with zstd's content
// checksum (internal to the atlas cache). Decoding is a few times faster than inflating a PNG.
#include <filesystem>
#include <optional>

#include "engine/atlas/Atlas.h"

namespace engine::zstd {

// Compresses the page (fast level, checksummed) and writes it to `path`; false on any failure.
bool Write(const std::filesystem::path& path, const AtlasPage& page);

// Reads a page that must be exactly width x height pixels; nullopt when the file is missing,
// damaged (the checksum disagrees), of another size, or larger than a page may be.
std::optional<AtlasPage> Read(const std::filesystem::path& path, int width, int height);

}  // namespace engine::zstd
