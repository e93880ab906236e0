#pragma once
// Reading and writing one atlas page as an 8-bit RGBA PNG file (internal to the atlas cache).
#include <filesystem>
#include <optional>

#include "engine/atlas/Atlas.h"

namespace engine::png {

// Encodes the page (fast, lightly compressed) and writes it to `path`; false on any failure.
bool Write(const std::filesystem::path& path, const AtlasPage& page);

// Reads a PNG that must be exactly width x height pixels; nullopt when the file is missing,
// damaged, of another size, or larger than a page may be.
std::optional<AtlasPage> Read(const std::filesystem::path& path, int width, int height);

}  // namespace engine::png
