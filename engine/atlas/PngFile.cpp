#include "engine/atlas/PngFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace engine::png {

namespace {

// A page is at most 2048 x 2048 RGBA; a PNG of it cannot sensibly be larger than its raw pixels.
constexpr std::uintmax_t kMaxFileBytes = 2048u * 2048u * 4u + (1u << 20);

struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

}  // namespace

bool Write(const std::filesystem::path& path, const AtlasPage& page) {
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
    if (!png_image_write_get_memory_size(image, size, 0, page.rgba.data(), 0, nullptr)) return false;
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, page.rgba.data(), 0, nullptr)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

std::optional<AtlasPage> Read(const std::filesystem::path& path, int width, int height) {
    if (width <= 0 || height <= 0 || width > 2048 || height > 2048) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec || fileSize == 0 || fileSize > kMaxFileBytes) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<size_t>(fileSize));
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (image.width != static_cast<png_uint_32>(width) || image.height != static_cast<png_uint_32>(height))
        return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    AtlasPage page;
    page.width = width;
    page.height = height;
    page.rgba.resize(static_cast<size_t>(width) * height * 4);
    if (!png_image_finish_read(&image, nullptr, page.rgba.data(), 0, nullptr)) return std::nullopt;
    return page;
}

}  // namespace engine::png
