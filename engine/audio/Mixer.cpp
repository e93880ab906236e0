#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

Mixer::Voice* Mixer::Find(VoiceId v) {
    if (v.index == 0 || v.index >= voices_.size()) return nullptr;
    Voice& voice = voices_[v.index];
    return voice.used && voice.generation == v.generation ? &voice : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId v) const { return const_cast<Mixer*>(this)->Find(v); }

VoiceId Mixer::Create() {
    std::lock_guard lock(mutex_);
    if (voices_.empty()) voices_.emplace_back();
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(voices_.size());
        voices_.emplace_back();
    }
    Voice& voice = voices_[index];
    voice.used = true;
    return {index, voice.generation};
}

void Mixer::Release(VoiceId v) {
    AudioClipPtr old;
    std::lock_guard lock(mutex_);
    Voice* voice = Find(v);
    if (!voice) return;
    old = std::move(voice->clip);
    const uint32_t generation = voice->generation + 1;
    *voice = Voice{};
    voice->generation = generation;
    free_.push_back(v.index);
}

void Mixer::Play(VoiceId v, AudioClipPtr clip, bool loop, float volume) {
    std::lock_guard lock(mutex_);
    Voice* voice = Find(v);
    if (!voice) return;
    std::swap(voice->clip, clip);  // the old clip goes when `clip` leaves scope, after the lock
    voice->loop = loop;
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    voice->position = 0;
    voice->playing = voice->clip && voice->clip->samples() > 0;
}

void Mixer::Stop(VoiceId v) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = Find(v)) {
        voice->playing = false;
        voice->position = 0;
    }
}

void Mixer::SetVolume(VoiceId v, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = Find(v)) voice->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetLoop(VoiceId v, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = Find(v)) voice->loop = loop;
}

bool Mixer::IsPlaying(VoiceId v) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = Find(v);
    return voice && voice->playing;
}

double Mixer::Time(VoiceId v) const {
    std::lock_guard lock(mutex_);
    const Voice* voice = Find(v);
    return voice && voice->clip ? voice->position / voice->clip->frequency() : 0.0;
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

void Mixer::Advance(double seconds) {
    std::lock_guard lock(mutex_);
    if (paused_ || seconds <= 0) return;
    for (Voice& voice : voices_) {
        if (!voice.playing) continue;
        const auto frames = static_cast<double>(voice.clip->samples());
        voice.position += seconds * voice.clip->frequency();
        if (voice.position < frames) continue;
        if (voice.loop) {
            voice.position = std::fmod(voice.position, frames);
        } else {
            voice.playing = false;
            voice.position = 0;
        }
    }
}

void Mixer::Mix(float* out, int frames, int rate) {
    std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
    std::lock_guard lock(mutex_);
    if (paused_ || frames <= 0 || rate <= 0) return;
    for (Voice& voice : voices_) {
        if (!voice.playing) continue;
        const AudioClip& clip = *voice.clip;
        const float gain = voice.volume * master_;
        const double step = static_cast<double>(clip.frequency()) / rate;
        const int64_t length = clip.samples();
        const int ch = clip.channels();
        const float* data = clip.data().data();
        double pos = voice.position;
        for (int i = 0; i < frames; ++i) {
            const auto a = static_cast<int64_t>(pos);
            int64_t b = a + 1;
            if (b >= length) b = voice.loop ? 0 : a;
            const auto t = static_cast<float>(pos - static_cast<double>(a));
            const float l = data[a * ch] + (data[b * ch] - data[a * ch]) * t;
            const float r = ch == 2 ? data[a * 2 + 1] + (data[b * 2 + 1] - data[a * 2 + 1]) * t : l;
            out[2 * i] += l * gain;
            out[2 * i + 1] += r * gain;
            pos += step;
            if (pos >= static_cast<double>(length)) {
                if (!voice.loop) {
                    voice.playing = false;
                    pos = 0;
                    break;
                }
                pos = std::fmod(pos, static_cast<double>(length));
            }
        }
        voice.position = pos;
    }
    for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
