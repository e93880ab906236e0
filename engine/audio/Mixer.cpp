/*
 * Keeps a table of voices and either mixes them into interleaved stereo or, with no output, just
 * moves them along in time. Voices, tails and levels are shared between callers and the mixing
 * thread under mutex_; Find, CutToTail, DropSilentTails and Limit rely on the caller holding it. A
 * sound cut short moves to tails_ and fades out there while its voice is free to start again. Mix
 * adds voices and tails, applies the pause fade and sends the buffer through Limit.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Gives null for index 0, an unknown index or an id whose slot has since been released, so callers
// may pass stale ids.
Mixer::Voice* Mixer::Find(VoiceId v) {
    if (v.index == 0 || v.index >= voices_.size()) return nullptr;
    Voice& voice = voices_[v.index];
    return voice.used && voice.generation == v.generation ? &voice : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId v) const { return const_cast<Mixer*>(this)->Find(v); }

void Mixer::CutToTail(Voice& voice) {
    // A voice whose gain is still 0 has not been heard and needs no fade.
    if (voice.playing && voice.gain > 0) tails_.push_back({voice.clip, voice.position, voice.loop, voice.gain});
    voice.playing = false;
    voice.position = 0;
    voice.gain = 0;
}

void Mixer::DropSilentTails() {
    std::erase_if(tails_, [](const Tail& t) { return t.gain <= 0; });
}

VoiceId Mixer::Create() {
    std::lock_guard lock(mutex_);
    // Slot 0 is a placeholder that is never handed out, so index 0 can mean "no voice".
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
    // Declared before the lock so it is destroyed after it: dropping the last reference to a clip
    // can wait for its worker, which must not hold up the mix.
    AudioClipPtr old;
    std::lock_guard lock(mutex_);
    Voice* voice = Find(v);
    if (!voice) return;
    CutToTail(*voice);
    old = std::move(voice->clip);
    // The raised generation outlives the reset and makes old ids fail: if slot 3 had generation 4,
    // it is next handed out as 5.
    const uint32_t generation = voice->generation + 1;
    *voice = Voice{};
    voice->generation = generation;
    free_.push_back(v.index);
    DropSilentTails();
}

void Mixer::Play(VoiceId v, AudioClipPtr clip, bool loop, float volume) {
    // Done before locking, since rendering here would stall the mixing thread. With
    // Rendering::Never the samples are not made, as Advance needs only the clip's length.
    if (clip && !clip->ready()) {
        if (rendering_ == Rendering::Blocking) clip->data();
        else if (rendering_ == Rendering::Background) clip->Prepare();
    }
    std::lock_guard lock(mutex_);
    Voice* voice = Find(v);
    if (!voice) return;
    CutToTail(*voice);
    DropSilentTails();
    std::swap(voice->clip, clip);  // the old clip goes when `clip` leaves scope, after the lock
    voice->loop = loop;
    voice->volume = std::clamp(volume, 0.0f, 1.0f);
    voice->position = 0;
    voice->gain = 0;
    // A missing or empty clip never counts as playing, so positions are never wrapped by a length
    // of 0.
    voice->playing = voice->clip && voice->clip->samples() > 0;
}

void Mixer::Stop(VoiceId v) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = Find(v)) CutToTail(*voice);
    DropSilentTails();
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
    tails_.clear();  // nothing is heard without a device
    if (paused_ || seconds <= 0) return;
    for (Voice& voice : voices_) {
        if (!voice.playing) continue;
        const auto frames = static_cast<double>(voice.clip->samples());
        voice.position += seconds * voice.clip->frequency();
        if (voice.position < frames) continue;
        if (voice.loop) {
            // Keeps the overshoot: position 250 in a loop of 100 frames becomes 50.
            voice.position = std::fmod(voice.position, frames);
        } else {
            voice.playing = false;
            voice.position = 0;
        }
    }
}

// Adds one clip to the buffer, resampled by linear interpolation, while its gain glides towards
// `target`. Returns false, with the position back at 0, when a clip that does not loop has ended.
bool Mixer::AddClip(float* out, int frames, double step, double& position, bool loop, const AudioClip& clip,
                    float& gain, float target, float glide) {
    const int64_t length = clip.samples();
    const int ch = clip.channels();
    // The caller must have seen the clip ready; otherwise data() would render it here, under the
    // mixer's lock.
    const float* data = clip.data().data();
    double pos = position;
    bool sounding = true;
    for (int i = 0; i < frames; ++i) {
        // min and max make the gain land exactly on the target, so a tail really reaches 0.
        if (gain != target) gain = target > gain ? std::min(target, gain + glide) : std::max(target, gain - glide);
        const auto a = static_cast<int64_t>(pos);
        int64_t b = a + 1;
        // Past the last frame a loop blends towards its first frame, while a single play holds the
        // last one.
        if (b >= length) b = loop ? 0 : a;
        const auto t = static_cast<float>(pos - static_cast<double>(a));
        // At position 2.25 this is frame 2 plus a quarter of the way to frame 3.
        const float l = data[a * ch] + (data[b * ch] - data[a * ch]) * t;
        const float r = ch == 2 ? data[a * 2 + 1] + (data[b * 2 + 1] - data[a * 2 + 1]) * t : l;
        out[2 * i] += l * gain;
        out[2 * i + 1] += r * gain;
        pos += step;
        if (pos >= static_cast<double>(length)) {
            if (!loop) {
                sounding = false;
                pos = 0;
                break;
            }
            pos = std::fmod(pos, static_cast<double>(length));
        }
    }
    position = pos;
    return sounding;
}

void Mixer::Mix(float* out, int frames, int rate) {
    // AddClip adds to what is there, so the buffer must start silent; this also covers the early
    // return below.
    std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
    std::lock_guard lock(mutex_);
    if (frames <= 0 || rate <= 0) return;
    // The largest gain change per frame, so going from 0 to 1 takes kFadeSeconds. After a pause
    // has faded out, bus_ is 0, `mixed` is 0 and no position moves.
    const float glide = 1.0f / (kFadeSeconds * static_cast<float>(rate));
    // A pause fades the whole mix out over one glide before it stops everything moving.
    const int mixed = paused_ ? std::min(frames, static_cast<int>(std::ceil(bus_ / glide))) : frames;
    for (Voice& voice : voices_) {
        if (!voice.playing || !voice.clip->ready()) continue;  // a clip still rendering waits at its start
        // A 22050 Hz clip on a 44100 Hz output moves half a frame per output frame.
        const double step = static_cast<double>(voice.clip->frequency()) / rate;
        if (!AddClip(out, mixed, step, voice.position, voice.loop, *voice.clip, voice.gain, voice.volume * master_ * kHeadroom, glide)) {
            voice.playing = false;
            voice.gain = 0;
        }
    }
    // Finished tails stay listed with gain 0 until Play, Stop or Release erases them, so this
    // thread does not drop clip references.
    for (Tail& tail : tails_) {
        if (tail.gain <= 0 || !tail.clip->ready()) continue;
        const double step = static_cast<double>(tail.clip->frequency()) / rate;
        if (!AddClip(out, mixed, step, tail.position, tail.loop, *tail.clip, tail.gain, 0.0f, glide)) tail.gain = 0;
    }
    for (int i = 0; i < mixed; ++i) {
        bus_ = paused_ ? std::max(0.0f, bus_ - glide) : std::min(1.0f, bus_ + glide);
        out[2 * i] *= bus_;
        out[2 * i + 1] *= bus_;
    }
    // The whole buffer goes through the bus, so what the look-ahead still holds when a pause
    // silences the voices comes out (already faded) instead of being cut off.
    Limit(out, frames, rate);
}

// Removes constant offset, then holds peaks under the ceiling. All its state carries over from
// buffer to buffer, and the output runs L - 1 frames late.
void Mixer::Limit(float* out, int frames, int rate) {
    constexpr int L = kLookaheadFrames;
    // Feedback of a high-pass filter at about 20 Hz: roughly 0.99715 at 44100 Hz. A constant input
    // decays to zero.
    const float dc = 1.0f - 6.28318530718f * 20.0f / static_cast<float>(rate);
    const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(rate)));
    for (int i = 0; i < frames; ++i, ++frame_) {
        float peak = 0;
        for (int c = 0; c < 2; ++c) {
            float& s = out[2 * i + c];
            const float x = s;
            s = x - dcIn_[static_cast<size_t>(c)] + dc * dcOut_[static_cast<size_t>(c)];
            dcIn_[static_cast<size_t>(c)] = x;
            dcOut_[static_cast<size_t>(c)] = s;
            peak = std::max(peak, std::fabs(s));
        }
        // The gain this frame needs, the least of it over the look-ahead, and that averaged over
        // the look-ahead once more: the average of windows that all hold a frame is at most that
        // frame's need, so the delayed frame is never over the ceiling, and the gain moves smoothly.
        constexpr float aim = kCeiling * 0.9999f;  // rounding of the averaged gain stays under the ceiling
        // The peak covers both channels, which share one gain so the stereo balance holds. A peak
        // of twice `aim` needs 0.5.
        const float need = peak > aim ? aim / peak : 1.0f;
        while (minCount_ > 0 && minima_[minFirst_].first + L <= frame_) minFirst_ = (minFirst_ + 1) % L, --minCount_;
        while (minCount_ > 0 && minima_[(minFirst_ + minCount_ - 1) % L].second >= need) --minCount_;
        // The queue keeps needs rising from front to back: expired ones have left the front, and
        // those not below the new one have left the back, as it outlasts them. From 0.5, 0.8 a new
        // 0.7 leaves 0.5, 0.7, and the front is the least.
        minima_[(minFirst_ + minCount_) % L] = {frame_, need};
        ++minCount_;
        const float least = minima_[minFirst_].second;
        const size_t slot = frame_ % L;
        // Swaps the value from L frames ago for the newest, so the sum needs no loop over the
        // window.
        boxSum_ += static_cast<double>(least) - boxes_[slot];
        boxes_[slot] = least;
        const auto average = std::min(1.0f, static_cast<float>(boxSum_ / L));
        // Falls at once to protect the coming peak, but recovers gradually.
        limit_ = average < limit_ ? average : limit_ + (average - limit_) * release;
        // Delay by L - 1 frames: the frame leaving is the oldest all the averaged windows cover.
        delay_[2 * slot] = out[2 * i];
        delay_[2 * slot + 1] = out[2 * i + 1];
        // With L = 4 and frame 6, slot 2 was just written and slot 3 holds frame 3, which is L - 1
        // frames old.
        const size_t oldest = (frame_ + 1) % L;
        out[2 * i] = delay_[2 * oldest] * limit_;
        out[2 * i + 1] = delay_[2 * oldest + 1] * limit_;
    }
}

}  // namespace engine
