#pragma once
// Decoding a PNG that came from outside (a download) into RGBA, with bounded size and dimensions:
// the header is checked before anything is decompressed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct PngImage {
    static constexpr int kMaxSide = 4096;  // pixels

    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top to bottom

    // nullopt with the reason in *error when the bytes are not a PNG within the bounds.
    static std::optional<PngImage> Decode(std::span<const uint8_t> bytes, std::string* error, int maxSide = kMaxSide);
};

}  // namespace engine
