/*
 * Plays a clip through a mixer voice made on first use. Clip, loop and volume live here and are
 * handed over by Play; later loop and volume changes also go straight to an existing voice. The
 * voice id is valid only together with the epoch it was made in, so after Audio restarts the old
 * id counts as no voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// voice_ and epoch_ stay at their defaults, or the copy would control the original's voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), loop_(other.loop_), volume_(other.volume_) {}

AudioSource::~AudioSource() {
    if (HasVoice()) Audio::mixer().Release(voice_);
}

bool AudioSource::HasVoice() const { return voice_.index != 0 && epoch_ == Audio::epoch() && Audio::initialised(); }

VoiceId AudioSource::Voice() {
    // Fetched before HasVoice is asked, because mixer() may run Init and so change the epoch.
    Mixer& m = Audio::mixer();
    if (!HasVoice()) {
        voice_ = m.Create();
        epoch_ = Audio::epoch();
    }
    return voice_;
}

void AudioSource::SetClip(AudioClipPtr clip) {
    if (clip != clip_) Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    if (HasVoice()) Audio::mixer().SetLoop(voice_, loop);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (HasVoice()) Audio::mixer().SetVolume(voice_, volume_);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("audio: Play on an inactive audio source" + (gameObject() ? " on " + gameObject()->name : std::string()));
        return;
    }
    const VoiceId v = Voice();
    Audio::mixer().Play(v, clip_, loop_, volume_);
}

void AudioSource::Stop() {
    if (HasVoice()) Audio::mixer().Stop(voice_);
}

bool AudioSource::isPlaying() const { return HasVoice() && Audio::mixer().IsPlaying(voice_); }

float AudioSource::time() const { return HasVoice() ? static_cast<float>(Audio::mixer().Time(voice_)) : 0.0f; }

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
