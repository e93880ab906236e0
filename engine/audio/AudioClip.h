#pragma once
// A piece of sound held in memory: interleaved float samples (-1..1), mono or stereo.
// Clips are shared and immutable once made; a playing voice keeps its clip alive.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // `samples` interleaved, channels 1 or 2, sampleRate in Hz (8000..192000).
    static std::shared_ptr<const AudioClip> FromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples);
    static std::shared_ptr<const AudioClip> FromInt16(std::string name, int channels, int sampleRate, std::span<const int16_t> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }        // samples per second per channel
    int64_t samples() const { return frames_; }          // frames (samples per channel)
    float length() const;                                // seconds
    std::span<const float> data() const { return data_; }  // interleaved

private:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);
    std::string name_;
    int channels_;
    int sampleRate_;
    int64_t frames_;
    std::vector<float> data_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
