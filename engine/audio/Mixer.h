#pragma once
// The voices behind audio sources and their mixing. Thread-safe: the main thread starts, stops
// and queries voices while the device's audio thread mixes them (Mix); without a device the
// voices are moved along by the play clock instead (Advance). Clips are released on the calling
// thread of Stop/Play/Release, never inside Mix.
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
        double position = 0;  // frames into the clip
        AudioClipPtr clip;
    };
    Voice* Find(VoiceId v);
    const Voice* Find(VoiceId v) const;

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;      // index 0 unused
    std::vector<uint32_t> free_;
    float master_ = 1;
    bool paused_ = false;
};

}  // namespace engine
