#pragma once
// A thin wrapper over the engine's audio source on the same object, made when the wrapper wakes
// or at first use; the effect player pools these.
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"

class MyAudioSource : public engine::Component {
public:
    void Awake() override { Source(); }

    float volume() { return Source()->volume(); }
    void SetVolume(float v) { Source()->SetVolume(v); }
    const engine::AudioClipPtr& clip() { return Source()->clip(); }
    void SetClip(engine::AudioClipPtr c) { Source()->SetClip(std::move(c)); }
    bool loop() { return Source()->loop(); }
    void SetLoop(bool l) { Source()->SetLoop(l); }
    bool isPlaying() { return Source()->isPlaying(); }
    void Play() { Source()->Play(); }
    void Stop() { Source()->Stop(); }

private:
    engine::AudioSource* Source();
    engine::Ref<engine::AudioSource> source;
};
