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

constexpr size_t kBandBytes = 1u << 18;  // about this much of whole rows at a time, when unpacking

// The page's pixels packed (fast level, checksummed); nullptr when it has no whole set of pixels.
Packed Pack(const AtlasPage& page);
// Writes a packed page to `path`; false on any failure.
bool Write(const std::filesystem::path& path, const std::vector<char>& packed);

// A packed page read back, as one frame saying it holds exactly width x height pixels (it is not
// unpacked: the caller checks the bytes); nullptr when the file is missing, is not such a frame,
// or is larger than a page may be.
Packed ReadPacked(const std::filesystem::path& path, int width, int height);
// A frame of width x height pixels unpacked in one go; empty when it is not exactly that (damaged:
// the checksum disagrees; cut short; of another size).
std::vector<uint8_t> Unpack(const std::vector<char>& packed, int width, int height);

// Unpacks a frame of width x height pixels, handing `band` about a megabyte of whole rows at a
// time; false when the frame is not exactly that (damaged, cut short, of another size) or `band`
// returned false.
bool UnpackRows(const std::vector<char>& packed, int width, int height, const AtlasPage::Band& band);

}  // namespace engine::zstd
