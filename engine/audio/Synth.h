#pragma once
// A small chip-style synthesiser: one oscillator with an ADSR envelope, pitch slide, vibrato,
// a one-step arpeggio, duty sweep and one-pole low/high-pass filters. Output is mono float at
// kRate, the same for the same parameters and seed on every run. Square and saw are band-limited
// (their jumps are drawn as band-limited steps, so nothing folds back from above Nyquist); every
// sound is free of DC, starts and ends without a jump and peaks at or under kCeiling.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

struct SynthParams {
    enum class Wave { Square, Saw, Sine, Noise };
    Wave wave = Wave::Square;
    float frequency = 440;     // Hz at the start
    float slide = 0;           // octaves per second (negative falls)
    float vibratoDepth = 0;    // semitones
    float vibratoRate = 0;     // Hz
    float arpeggio = 0;        // semitones added once arpeggioTime has passed
    float arpeggioTime = 0;    // seconds; 0 = no arpeggio
    float duty = 0.5f;         // square: share of the period that is high, 0.05..0.95
    float dutySweep = 0;       // duty change per second
    float attack = 0.005f;     // seconds from 0 to full
    float decay = 0.05f;       // seconds from full to sustainLevel
    float sustainLevel = 0.5f; // 0..1
    float sustain = 0.05f;     // seconds held at sustainLevel (effects; notes hold for their length)
    float release = 0.05f;     // seconds from sustainLevel to 0
    float lowPass = 0;         // cutoff Hz; 0 = off
    float highPass = 0;        // cutoff Hz; 0 = off
    float volume = 0.5f;       // 0..1
    bool loop = false;         // no release; the end is blended into the start so it repeats seamlessly
};

class Synth {
public:
    static constexpr int kRate = 44100;
    static constexpr float kLoopBlend = 0.05f;  // seconds blended across a loop's seam
    static constexpr float kEdgeRamp = 0.002f;  // seconds of fade where an envelope starts or ends at full level
    static constexpr float kCeiling = 0.8f;     // peak of any one sound (−1.9 dBFS): room for the mix

    // Seconds of an effect: attack + decay + sustain + release (no release when looping).
    static float Length(const SynthParams& p);
    // An effect clip of Length(p) seconds.
    static AudioClipPtr MakeClip(const std::string& name, const SynthParams& p, uint32_t seed);
    // One note at `frequency` held for `holdSeconds` (after attack and decay), then released.
    static std::vector<float> RenderNote(const SynthParams& p, float frequency, float holdSeconds, uint32_t seed);
    static uint32_t Seed(const std::string& name);  // a stable seed from a name
};

}  // namespace engine
