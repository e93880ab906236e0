/*
 * Turns a MusicSpec into a deferred clip. Render copies the spec and its instruments and fixes the
 * clip's length at once; the stored function later runs RenderLoop, which renders notes through
 * Synth, adds them into a loop-long buffer and scales the result. Both get the length from
 * LoopFrames, so the announced length and the buffer agree.
 */
#include "engine/audio/MusicSequencer.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine {

namespace {

// A step lasts 15 / bpm seconds: 16 steps at 120 bpm take 2 s, or 88200 frames. Rounding once, for
// the whole loop, keeps per-step errors from adding up.
size_t LoopFrames(const MusicSpec& music) {
    return static_cast<size_t>(std::llround(music.steps * (15.0 / music.bpm) * Synth::kRate));
}

std::vector<float> RenderLoop(const MusicSpec& music, const std::map<std::string, SynthParams>& instruments) {
    const double stepSeconds = 15.0 / music.bpm;  // a sixteenth note
    const size_t length = LoopFrames(music);
    std::vector<float> mix(length, 0.0f);
    if (length == 0) return mix;

    // Loops repeat their notes many times; each distinct note is rendered once.
    std::map<std::tuple<const SynthParams*, int, int>, std::vector<float>> rendered;
    for (const MusicTrack& track : music.tracks) {
        const SynthParams& inst = instruments.at(track.instrument);
        const uint32_t seed = Synth::Seed(track.instrument);
        const float gain = track.volume * music.volume;
        // A track shorter than the loop starts over until the loop is full. Music in
        // SynthPresets.cpp lets through only tracks whose steps divide the loop, so the last pass
        // ends on the seam.
        for (int start = 0; start < music.steps; start += track.steps) {
            int step = start;
            for (const MusicNote& n : track.notes) {
                if (n.midi >= 0) {
                    // Gain is not part of the key: tracks that share an instrument share its
                    // notes, and each applies its own volume while adding.
                    auto [it, fresh] = rendered.try_emplace({&inst, n.midi, n.steps});
                    if (fresh) {
                        const auto hz = static_cast<float>(440.0 * std::exp2((n.midi - 69) / 12.0));
                        // Attack and decay count towards the note's length, so its release begins
                        // where its steps end: 0.25 s with 0.005 attack and 0.05 decay holds 0.195
                        // s. Synth's Render raises a negative hold to 0, so a very short note
                        // outlasts its steps.
                        const auto hold = static_cast<float>(n.steps * stepSeconds) - inst.attack - inst.decay;
                        it->second = Synth::RenderNote(inst, hz, hold, seed);
                    }
                    // Added in runs that stop at the loop's end, so the inner loop is a plain sum.
                    size_t at = static_cast<size_t>(std::llround(step * stepSeconds * Synth::kRate)) % length;
                    const std::vector<float>& note = it->second;
                    for (size_t from = 0; from < note.size();) {
                        // With 88200 frames, a 500-sample note at 88000 adds 200 samples, then the
                        // other 300 from frame 0.
                        const size_t run = std::min(note.size() - from, length - at);
                        float* out = mix.data() + at;
                        const float* in = note.data() + from;
                        for (size_t i = 0; i < run; ++i) out[i] += in[i] * gain;
                        from += run;
                        at = (at + run) % length;
                    }
                }
                step += n.steps;
            }
        }
    }
    // Gain staging, not clipping: a loop whose tracks add up past the ceiling is turned down whole.
    float peak = 0;
    for (float s : mix) peak = std::max(peak, std::fabs(s));
    if (peak > Synth::kCeiling)
        for (float& s : mix) s *= Synth::kCeiling / peak;
    return mix;
}

}  // namespace

AudioClipPtr MusicSequencer::Render(const std::string& name, const MusicSpec& music,
                                    const std::map<std::string, SynthParams>& instruments) {
    std::map<std::string, SynthParams> used;
    // Tracks may share an instrument; emplace keeps the first copy. A missing instrument throws
    // here, in the caller, not later when the samples are made.
    for (const MusicTrack& track : music.tracks) used.emplace(track.instrument, instruments.at(track.instrument));
    return AudioClip::Deferred(name, 1, Synth::kRate, static_cast<int64_t>(LoopFrames(music)),
                               [music, used = std::move(used)] { return RenderLoop(music, used); });
}

}  // namespace engine
