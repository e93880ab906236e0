/*
 * Encodes an RGBA page to PNG in memory with libpng's simplified API, then writes the bytes to a
 * file in one go.
 */
#include "engine/atlas/PngFile.h"

#include <png.h>

#include <cstring>
#include <fstream>

namespace engine::png {

namespace {

// Releases what libpng attached to the image on every way out of Write.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

}  // namespace

bool Write(const std::filesystem::path& path, const AtlasPage& page) {
    // The encoder reads width * height * 4 bytes, so a page without its pixels must stop here.
    if (page.width <= 0 || page.height <= 0 || page.rgba.size() != static_cast<size_t>(page.width) * page.height * 4)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(page.width);
    image.height = static_cast<png_uint_32>(page.height);
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    ImageGuard guard{image};
    png_alloc_size_t size = 0;
    // This call only finds the size needed; the second one encodes into the buffer.
    if (!png_image_write_get_memory_size(image, size, 0, page.rgba.data(), 0, nullptr)) return false;
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, page.rgba.data(), 0, nullptr)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace engine::png
