#include "engine/atlas/ZstdFile.h"

#include <zstd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "engine/atlas/AtlasBuilder.h"

namespace engine::zstd {

namespace {

constexpr int kLevel = 1;  // atlas pages are mostly flat colour and empty space: even level 1 packs them well

struct CctxFree {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};

}  // namespace

bool Write(const std::filesystem::path& path, const AtlasPage& page) {
    const size_t raw = static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 4;
    if (page.width <= 0 || page.height <= 0 || page.rgba.size() != raw) return false;
    std::unique_ptr<ZSTD_CCtx, CctxFree> ctx(ZSTD_createCCtx());
    if (!ctx || ZSTD_isError(ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_compressionLevel, kLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_checksumFlag, 1)))
        return false;
    std::vector<char> bytes(ZSTD_compressBound(raw));
    const size_t size = ZSTD_compress2(ctx.get(), bytes.data(), bytes.size(), page.rgba.data(), raw);
    if (ZSTD_isError(size)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

std::optional<AtlasPage> Read(const std::filesystem::path& path, int width, int height) {
    if (width <= 0 || height <= 0 || width > AtlasBuilder::kMaxPageSize || height > AtlasBuilder::kMaxPageSize)
        return std::nullopt;
    const size_t raw = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    if (ec || fileSize == 0 || fileSize > ZSTD_compressBound(raw)) return std::nullopt;
    std::vector<char> bytes(static_cast<size_t>(fileSize));
    {
        std::ifstream in(path, std::ios::binary);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    }
    // One frame of exactly the page's size, carrying the checksum that catches damaged bytes.
    constexpr unsigned char kChecksumFlag = 0x04;  // in the frame header's descriptor, after the 4-byte magic
    if (bytes.size() < 5 || ZSTD_getFrameContentSize(bytes.data(), bytes.size()) != raw ||
        (static_cast<unsigned char>(bytes[4]) & kChecksumFlag) == 0)
        return std::nullopt;
    if (ZSTD_findFrameCompressedSize(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    AtlasPage page;
    page.width = width;
    page.height = height;
    page.rgba.resize(raw);
    const size_t got = ZSTD_decompress(page.rgba.data(), raw, bytes.data(), bytes.size());
    if (ZSTD_isError(got) || got != raw) return std::nullopt;
    return page;
}

}  // namespace engine::zstd
