#pragma once
// A component that plays one clip at a time. Volume and loop apply at once to a playing sound.
// A source stops when its object is deactivated, the component disabled or destroyed.
#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);  // designer fields only; the copy is silent
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    void SetClip(AudioClipPtr clip);        // a different clip stops the playing one
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    float volume() const { return volume_; }  // 0..1
    void SetVolume(float volume);

    void Play();              // from the start; without a clip nothing sounds
    void Stop();
    bool isPlaying() const;
    float time() const;       // seconds into the clip, 0 when stopped

    void OnDisable() override;

private:
    VoiceId Voice();          // this source's voice in the current mixer, made on first use
    bool HasVoice() const;

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1;
    VoiceId voice_;
    uint64_t epoch_ = 0;
};

}  // namespace engine
