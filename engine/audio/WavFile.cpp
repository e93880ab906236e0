/*
 * Turns float samples into the bytes of a 16-bit PCM WAV file and back. Write builds the whole
 * file in one string, a fixed 44-byte header and then the samples, before it touches the disk;
 * Read loads the whole file and accepts only that same layout. Both pass numbers through a pair of
 * byte helpers, so the result does not depend on the machine's byte order.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {
namespace {

void Put(std::string& b, uint32_t v, int bytes) {
    // Lowest byte first: 44100 (0xAC44) in two bytes appends 0x44, then 0xAC.
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t Get(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    // Without the unsigned char cast a byte above 0x7F could be sign-extended and set all the
    // higher bits. The caller keeps the range inside b.
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + static_cast<size_t>(i)])) << (8 * i);
    return v;
}

}  // namespace

bool WavFile::Write(const std::filesystem::path& path, int channels, int rate, std::span<const float> samples, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = path.string() + ": " + why;
        return false;
    };
    if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000) return fail("unsupported format");
    const uint64_t dataBytes = 2ull * samples.size();
    // The RIFF size field has 32 bits and counts the data plus 36 header bytes.
    if (dataBytes > 0xFFFFFFFFull - 36) return fail("too long for a WAV file");
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    Put(b, static_cast<uint32_t>(36 + dataBytes), 4);
    b += "WAVEfmt ";
    Put(b, 16, 4);
    Put(b, 1, 2);  // PCM
    Put(b, static_cast<uint32_t>(channels), 2);
    Put(b, static_cast<uint32_t>(rate), 4);
    Put(b, static_cast<uint32_t>(rate * channels * 2), 4);
    Put(b, static_cast<uint32_t>(channels * 2), 2);
    Put(b, 16, 2);
    b += "data";
    Put(b, static_cast<uint32_t>(dataBytes), 4);
    for (float s : samples) {
        // Scaling by 32767 keeps both ends symmetric: 1 gives 32767, -1 gives -32767, 0.5 gives
        // 16384.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put(b, static_cast<uint32_t>(static_cast<int16_t>(v)), 2);
    }
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return fail("cannot be written");
        out.write(b.data(), static_cast<std::streamsize>(b.size()));
        // Closing flushes the buffer, so a late write error shows in the stream before the rename.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return fail("cannot be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return fail("cannot be written");
    }
    return true;
}

bool WavFile::Read(const std::filesystem::path& path, WavData* out, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = path.string() + ": " + why;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read");
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because the fixed offsets after it rely on 44 bytes being there.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 || Get(b, 20, 2) != 1 ||
        Get(b, 34, 2) != 16 || b.compare(36, 4, "data") != 0)
        return fail("not a 16-bit PCM WAV file");
    const auto channels = static_cast<int>(Get(b, 22, 2));
    const auto rate = static_cast<int>(Get(b, 24, 4));
    const size_t bytes = Get(b, 40, 4);
    // Whole frames only: stereo data must be a multiple of 4 bytes. Bytes after the data are
    // ignored.
    if (channels < 1 || channels > 2 || bytes > b.size() - 44 || bytes % (2u * static_cast<unsigned>(channels)) != 0)
        return fail("damaged WAV file");
    out->channels = channels;
    out->rate = rate;
    out->samples.resize(bytes / 2);
    for (size_t i = 0; i < out->samples.size(); ++i)
        out->samples[i] = static_cast<float>(static_cast<int16_t>(Get(b, 44 + 2 * i, 2))) / 32767.0f;
    return true;
}

}  // namespace engine
