#pragma once
// The voices behind audio sources and their mixing. Thread-safe: the main thread starts, stops
// and queries voices while the device's audio thread mixes them (Mix); without a device the
// voices are moved along by the play clock instead (Advance). Clips are released on the calling
// thread of Stop/Play/Release/Advance, never inside Mix.
//
// Nothing the game does makes a click: a voice fades in over kFadeSeconds when it starts, volume
// and pause changes glide over the same time, and a voice stopped or restarted mid-sound keeps
// sounding as a short fading tail (it no longer counts as playing). Voices are summed kHeadroom
// down, and the mix then goes through a
// 20 Hz DC blocker and a look-ahead peak limiter that holds it at or under kCeiling: loud moments
// are turned down smoothly, never clipped.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

struct VoiceId {
    uint32_t index = 0;       // 0: no voice
    uint32_t generation = 0;
};

class Mixer {
public:
    Mixer() { boxes_.fill(1.0f); }

    static constexpr float kFadeSeconds = 0.004f;
    // Gain staging on the bus: music with a death and a tap over it reach the ceiling, so the
    // limiter only works when more than that coincides.
    static constexpr float kHeadroom = 0.7f;          // −3.1 dB
    static constexpr float kCeiling = 0.87f;          // −1.2 dBFS
    static constexpr int kLookaheadFrames = 64;       // the limiter's delay, 1.5 ms at 44.1 kHz
    static constexpr float kReleaseSeconds = 0.08f;   // the limiter letting go again

    // How a deferred clip (AudioClip::Deferred) gets its samples when a voice plays it.
    enum class Rendering {
        Blocking,    // at Play, on the caller's thread: an offline mix hears it from its start
        Background,  // on a worker; the voice waits silently at its start until they are ready
        Never,       // nothing is heard: the play clock runs on the clip's length alone
    };
    void SetRendering(Rendering r) { rendering_ = r; }

    VoiceId Create();
    void Release(VoiceId v);

    void Play(VoiceId v, AudioClipPtr clip, bool loop, float volume);  // from the start
    void Stop(VoiceId v);
    void SetVolume(VoiceId v, float volume);  // 0..1
    void SetLoop(VoiceId v, bool loop);
    bool IsPlaying(VoiceId v) const;
    double Time(VoiceId v) const;             // seconds into the clip

    void SetMasterVolume(float volume);       // 0..1
    void SetPaused(bool paused);              // a paused mixer neither sounds nor advances

    void Advance(double seconds);             // the play clock without a device
    void Mix(float* out, int frames, int rate);  // interleaved stereo, overwrites `out`

private:
    struct Voice {
        uint32_t generation = 1;
        bool used = false, playing = false, loop = false;
        float volume = 1;
        float gain = 0;       // what Mix applies now; glides to volume × master
        double position = 0;  // frames into the clip
        AudioClipPtr clip;
    };
    struct Tail {  // a voice cut short, fading out
        AudioClipPtr clip;
        double position = 0;
        bool loop = false;
        float gain = 0;
    };
    Voice* Find(VoiceId v);
    const Voice* Find(VoiceId v) const;
    void CutToTail(Voice& voice);  // under the lock
    void DropSilentTails();        // under the lock; not from Mix
    // Adds one clip's frames to `out`; returns false when a one-shot clip ended.
    static bool AddClip(float* out, int frames, double step, double& position, bool loop, const AudioClip& clip,
                        float& gain, float target, float glide);
    void Limit(float* out, int frames, int rate);

    std::atomic<Rendering> rendering_{Rendering::Blocking};
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;      // index 0 unused
    std::vector<uint32_t> free_;
    std::vector<Tail> tails_;
    float master_ = 1;
    bool paused_ = false;
    float bus_ = 1;                  // glides to 0 while paused

    // The mix bus: DC blocker, then the limiter's delay line, sliding minimum and averaging box.
    std::array<float, 2> dcIn_{}, dcOut_{};
    std::array<float, 2 * kLookaheadFrames> delay_{};
    std::array<float, kLookaheadFrames> boxes_{};
    std::array<std::pair<uint64_t, float>, kLookaheadFrames> minima_{};  // monotonic queue
    size_t minFirst_ = 0, minCount_ = 0;
    double boxSum_ = kLookaheadFrames;
    float limit_ = 1;
    uint64_t frame_ = 0;
};

}  // namespace engine
