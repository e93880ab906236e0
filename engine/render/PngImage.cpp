/*
 * Decodes a PNG in two stages: the size is read by hand from its fixed place in the header and
 * checked against the limit, and only then does libpng work on the data. Failures leave through
 * one helper, which fills in the reason if the caller asked for it.
 */
#include "engine/render/PngImage.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {

// The most significant byte comes first: 00 00 01 00 gives 256.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

std::optional<PngImage> PngImage::Decode(std::span<const uint8_t> bytes, std::string* error, int maxSide) {
    auto fail = [&](std::string why) -> std::optional<PngImage> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return fail("not a PNG picture");
    const uint32_t w = BigEndian32(bytes.data() + 16), h = BigEndian32(bytes.data() + 20);
    // Compared as unsigned, so with the default limit a width of 0x80000000 is refused instead of
    // turning negative in the cast to int.
    if (w == 0 || h == 0 || w > static_cast<uint32_t>(maxSide) || h > static_cast<uint32_t>(maxSide))
        return fail("PNG of " + std::to_string(w) + " x " + std::to_string(h) + " pixels is outside 1.." + std::to_string(maxSide));

    // libpng's simplified reader: every fault comes back as a message, never a jump out of here.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail(std::string("PNG cannot be decoded: ") + image.message);
    // The output buffer is sized from libpng's dimensions, so they must equal the ones checked
    // above.
    if (image.width != w || image.height != h) {
        png_image_free(&image);
        return fail("PNG cannot be decoded: its header is not what it says");
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the bytes per pixel from it.
    image.format = PNG_FORMAT_RGBA;
    PngImage out;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        const std::string why = image.message;
        png_image_free(&image);
        return fail("PNG cannot be decoded: " + why);
    }
    return out;
}

}  // namespace engine
