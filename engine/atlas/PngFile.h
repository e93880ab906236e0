#pragma once
// Writing one atlas page (or any RGBA picture) as an 8-bit RGBA PNG file, for pictures people look
// at: the gallery, screenshots.
#include <filesystem>
#include <optional>

#include "engine/atlas/Atlas.h"

namespace engine::png {

// Encodes the page (fast, lightly compressed) and writes it to `path`; false on any failure.
bool Write(const std::filesystem::path& path, const AtlasPage& page);

}  // namespace engine::png
