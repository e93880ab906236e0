#pragma once
// 16-bit PCM WAV files: the game's sound written out for listening and for measuring.
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct WavData {
    int channels = 1;
    int rate = 44100;
    std::vector<float> samples;  // interleaved, -1..1
};

class WavFile {
public:
    // Samples are rounded to 16 bits (anything outside -1..1 is held at full scale). Writes a
    // sibling file and renames it over `path`, so a failed write leaves no half file. False with
    // `error` set when the file cannot be written.
    static bool Write(const std::filesystem::path& path, int channels, int rate, std::span<const float> samples, std::string* error);
    // Reads back what Write writes (16-bit PCM, 1 or 2 channels); false with `error` set on
    // anything else.
    static bool Read(const std::filesystem::path& path, WavData* out, std::string* error);
};

}  // namespace engine
