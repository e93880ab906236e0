#include "engine/audio/AudioClip.h"

#include <cassert>

namespace engine {

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), sampleRate_(sampleRate), data_(std::move(samples)) {
    assert((channels_ == 1 || channels_ == 2) && "AudioClip: channels must be 1 or 2");
    assert(sampleRate_ >= 8000 && sampleRate_ <= 192000 && "AudioClip: sample rate outside 8000..192000 Hz");
    if (channels_ != 1 && channels_ != 2) channels_ = 1;
    if (sampleRate_ < 8000 || sampleRate_ > 192000) sampleRate_ = 44100;
    data_.resize(data_.size() - data_.size() % static_cast<size_t>(channels_));  // whole frames only
    frames_ = static_cast<int64_t>(data_.size()) / channels_;
}

AudioClipPtr AudioClip::FromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples) {
    return std::shared_ptr<const AudioClip>(new AudioClip(std::move(name), channels, sampleRate, std::move(samples)));
}

AudioClipPtr AudioClip::FromInt16(std::string name, int channels, int sampleRate, std::span<const int16_t> samples) {
    std::vector<float> f(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) f[i] = static_cast<float>(samples[i]) / 32768.0f;
    return FromFloat(std::move(name), channels, sampleRate, std::move(f));
}

float AudioClip::length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }

}  // namespace engine
