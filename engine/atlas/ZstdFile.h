#pragma once
// One atlas page as a zstd frame of its raw RGBA bytes, with zstd's content checksum (internal to
// the atlas module). Decoding is a few times faster than inflating a PNG, and a frame unpacks in
// bands of rows, so a page can go to the drawing device without ever being whole in memory.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/atlas/Atlas.h"

namespace engine::zstd {

using Packed = std::shared_ptr<const std::vector<char>>;

// The page's pixels packed (fast level, checksummed); nullptr when it has no whole set of pixels.
Packed Pack(const AtlasPage& page);
// Writes a packed page to `path`; false on any failure.
bool Write(const std::filesystem::path& path, const std::vector<char>& packed);
// Packs the page's pixels and writes them; false on any failure.
bool Write(const std::filesystem::path& path, const AtlasPage& page);

// A packed page read back that must unpack to exactly width x height pixels: the whole frame is
// unpacked once, a band at a time, to check it. nullptr when the file is missing, damaged (the
// checksum disagrees), of another size, or larger than a page may be.
Packed ReadPacked(const std::filesystem::path& path, int width, int height);
// The same, unpacked into the page's `rgba`.
std::optional<AtlasPage> Read(const std::filesystem::path& path, int width, int height);

// Unpacks a frame of width x height pixels, handing `band` about a megabyte of whole rows at a
// time; false when the frame is not exactly that (damaged, cut short, of another size) or `band`
// returned false.
bool UnpackRows(const std::vector<char>& packed, int width, int height, const AtlasPage::Band& band);

}  // namespace engine::zstd
