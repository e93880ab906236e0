/*
 * Turns an atlas page into one checksummed zstd frame and back. Reading a file and both ways of
 * unpacking first hold the wanted size against the frame's header, so a frame of another size is
 * refused before any pixel buffer is allocated. Reading stops at that check, so damaged pixels
 * only show when Unpack or UnpackRows reaches the checksum. Failures reported by zstd or the file
 * come back as null, empty or false.
 */
#include "engine/atlas/ZstdFile.h"

#include <zstd.h>

#include <algorithm>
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
struct DctxFree {
    void operator()(ZSTD_DCtx* d) const { ZSTD_freeDCtx(d); }
};

// Goes before RawSize wherever a buffer is sized from the caller's numbers: a negative side cast
// to size_t would become enormous.
bool SizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= AtlasBuilder::kMaxPageSize && height <= AtlasBuilder::kMaxPageSize;
}

size_t RawSize(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }

// One frame of exactly the page's size that carries the checksum catching damaged bytes, and
// nothing after it.
bool FrameFits(const std::vector<char>& bytes, int width, int height) {
    constexpr unsigned char kChecksumFlag = 0x04;  // in the frame header's descriptor, after the 4-byte magic
    // Byte 4 is the descriptor, hence at least 5 bytes. zstd's "unknown" and error results are
    // huge values that equal neither size, so they fail here too. A 2 x 2 page must declare 2 * 2
    // * 4 = 16 bytes.
    return bytes.size() >= 5 && ZSTD_getFrameContentSize(bytes.data(), bytes.size()) == RawSize(width, height) &&
           (static_cast<unsigned char>(bytes[4]) & kChecksumFlag) != 0 &&
           ZSTD_findFrameCompressedSize(bytes.data(), bytes.size()) == bytes.size();
}

std::optional<std::vector<char>> ReadFrame(const std::filesystem::path& path, int width, int height) {
    if (!SizeAllowed(width, height)) return std::nullopt;
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
    // Pack's buffer has exactly this bound, so a larger file cannot be one of its frames and is
    // refused before memory is taken for it.
    if (ec || fileSize == 0 || fileSize > ZSTD_compressBound(RawSize(width, height))) return std::nullopt;
    std::vector<char> bytes(static_cast<size_t>(fileSize));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    if (!FrameFits(bytes, width, height)) return std::nullopt;
    return bytes;
}

}  // namespace

Packed Pack(const AtlasPage& page) {
    const size_t raw = RawSize(page.width, page.height);
    if (page.width <= 0 || page.height <= 0 || page.rgba.size() != raw) return nullptr;
    std::unique_ptr<ZSTD_CCtx, CctxFree> ctx(ZSTD_createCCtx());
    // The checksum flag is off by default in zstd, and FrameFits refuses a frame without it.
    if (!ctx || ZSTD_isError(ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_compressionLevel, kLevel)) ||
        ZSTD_isError(ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_checksumFlag, 1)))
        return nullptr;
    // Room for the worst case, so compression cannot run out of space; the excess is given back
    // below.
    auto bytes = std::make_shared<std::vector<char>>(ZSTD_compressBound(raw));
    const size_t size = ZSTD_compress2(ctx.get(), bytes->data(), bytes->size(), page.rgba.data(), raw);
    if (ZSTD_isError(size)) return nullptr;
    bytes->resize(size);
    bytes->shrink_to_fit();
    return bytes;
}

bool Write(const std::filesystem::path& path, const std::vector<char>& packed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(packed.data(), static_cast<std::streamsize>(packed.size()));
    // Closing flushes the last buffered bytes, so a full disk may only show here; the state is
    // tested afterwards for that reason.
    out.close();
    return static_cast<bool>(out);
}

bool UnpackRows(const std::vector<char>& packed, int width, int height, const AtlasPage::Band& band) {
    if (!SizeAllowed(width, height) || !FrameFits(packed, width, height)) return false;
    std::unique_ptr<ZSTD_DCtx, DctxFree> ctx(ZSTD_createDCtx());
    if (!ctx) return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    // A page 1024 wide has a stride of 4096 bytes, giving 262144 / 4096 = 64 rows. A row longer
    // than the band size still gets a band of one row.
    const int bandRows = static_cast<int>(std::clamp<size_t>(kBandBytes / stride, 1, static_cast<size_t>(height)));
    std::vector<uint8_t> rows(stride * static_cast<size_t>(bandRows));
    ZSTD_inBuffer in{packed.data(), packed.size(), 0};
    bool ended = false;  // zstd reached the frame's end, where it checks the checksum
    for (int y = 0; y < height;) {
        const int n = std::min(bandRows, height - y);
        ZSTD_outBuffer out{rows.data(), stride * static_cast<size_t>(n), 0};
        while (out.pos < out.size) {
            const size_t inBefore = in.pos, outBefore = out.pos;
            const size_t ret = ZSTD_decompressStream(ctx.get(), &out, &in);
            if (ZSTD_isError(ret)) return false;
            ended = ret == 0;
            // Ended, or stuck with all the input read, before the band is full: the page is cut short.
            if (out.pos < out.size && (ended || (in.pos == inBefore && out.pos == outBefore))) return false;
        }
        // The rows go out before the checksum has been compared, so they count only once the whole
        // call returns true. The buffer is reused for the next band.
        if (!band(y, n, rows.data())) return false;
        y += n;
    }
    // The last band can fill up before zstd has read the checksum. One more call lets it finish; a
    // byte landing in `extra` means the frame holds more than the page.
    if (!ended) {
        uint8_t extra = 0;
        ZSTD_outBuffer tail{&extra, 1, 0};
        const size_t ret = ZSTD_decompressStream(ctx.get(), &tail, &in);
        ended = !ZSTD_isError(ret) && ret == 0 && tail.pos == 0;
    }
    return ended && in.pos == in.size;
}

Packed ReadPacked(const std::filesystem::path& path, int width, int height) {
    std::optional<std::vector<char>> bytes = ReadFrame(path, width, height);
    if (!bytes) return nullptr;
    return std::make_shared<const std::vector<char>>(std::move(*bytes));
}

std::vector<uint8_t> Unpack(const std::vector<char>& packed, int width, int height) {
    if (!SizeAllowed(width, height) || !FrameFits(packed, width, height)) return {};
    const size_t raw = RawSize(width, height);
    std::vector<uint8_t> rgba(raw);
    // This call compares the checksum itself and reports a mismatch as an error.
    const size_t got = ZSTD_decompress(rgba.data(), raw, packed.data(), packed.size());
    if (ZSTD_isError(got) || got != raw) return {};
    return rgba;
}

}  // namespace engine::zstd
