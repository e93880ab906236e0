#pragma once
// A piece of sound held in memory: interleaved float samples (-1..1), mono or stereo.
// Clips are shared and immutable once made; a playing voice keeps its clip alive.
//
// A deferred clip knows its shape up front and makes its samples only when they are first
// needed: a music loop costs nothing in a run that never sounds it (headless), and a device
// run renders it on a worker while the voice waits (Prepare), instead of blocking start-up.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    // `samples` interleaved, channels 1 or 2, sampleRate in Hz (8000..192000).
    static std::shared_ptr<const AudioClip> FromFloat(std::string name, int channels, int sampleRate, std::vector<float> samples);
    static std::shared_ptr<const AudioClip> FromInt16(std::string name, int channels, int sampleRate, std::span<const int16_t> samples);
    // `render` gives the interleaved samples of `frames` frames (fewer are padded with silence,
    // more are cut); it runs at most once, on whichever thread first needs the samples.
    using Renderer = std::function<std::vector<float>()>;
    static std::shared_ptr<const AudioClip> Deferred(std::string name, int channels, int sampleRate, int64_t frames, Renderer render);
    ~AudioClip();

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return sampleRate_; }        // samples per second per channel
    int64_t samples() const { return frames_; }          // frames (samples per channel)
    float length() const;                                // seconds
    std::span<const float> data() const;       // interleaved; renders a deferred clip first
    bool ready() const { return ready_.load(std::memory_order_acquire); }  // samples in memory
    void Prepare() const;                      // starts rendering on a worker; returns at once
    // A deferred clip gives its samples back, to be made again when next needed; only for a clip
    // no voice or reader holds (the caller knows it holds the only reference). False when there
    // was nothing to give back.
    bool ReleaseSamples() const;

private:
    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);
    void Render() const;  // under pendingMutex_
    std::string name_;
    int channels_;
    int sampleRate_;
    int64_t frames_;
    mutable std::vector<float> data_;
    mutable std::atomic<bool> ready_{true};
    mutable std::mutex pendingMutex_;
    mutable Renderer render_;
    mutable std::future<void> job_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
