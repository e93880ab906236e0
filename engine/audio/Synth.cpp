#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr size_t kControlSamples = 32;

float OnePoleCoefficient(float cutoff) {
    return 1.0f - std::exp(-kTwoPi * std::min(cutoff, Synth::kRate * 0.45f) / Synth::kRate);
}

// Renders attack, decay, `hold` seconds at the sustain level and the release.
std::vector<float> Render(const SynthParams& p, float frequency, float hold, uint32_t seed) {
    const float a = std::max(p.attack, 0.0f), d = std::max(p.decay, 0.0f), r = std::max(p.release, 0.0f);
    hold = std::max(hold, 0.0f);
    const auto total = static_cast<size_t>(std::ceil((a + d + hold + r) * Synth::kRate));
    std::vector<float> out(total);

    const float dt = 1.0f / Synth::kRate;
    const float slidePerSample = std::exp2(p.slide * dt);
    const float arpFactor = std::exp2(p.arpeggio / 12.0f);
    const auto arpAt = p.arpeggioTime > 0 ? static_cast<size_t>(p.arpeggioTime * Synth::kRate) : total;
    const float lp = p.lowPass > 0 ? OnePoleCoefficient(p.lowPass) : 1.0f;
    const float hp = p.highPass > 0 ? OnePoleCoefficient(p.highPass) : 0.0f;
    const auto attackEnd = static_cast<size_t>(a * Synth::kRate);
    const auto decayEnd = attackEnd + static_cast<size_t>(d * Synth::kRate);
    const auto holdEnd = decayEnd + static_cast<size_t>(hold * Synth::kRate);

    uint32_t rng = seed ? seed : 0x9E3779B9u;
    const auto noise = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<float>(rng) * (2.0f / 4294967295.0f) - 1.0f;
    };

    float freq = frequency, phase = 0, duty = p.duty, noiseValue = noise();
    float lowState = 0, highState = 0, vibrato = 1;
    for (size_t i = 0; i < total; ++i) {
        // Vibrato moves at a few hertz: working it out every kControlSamples is inaudible and cheap.
        if (p.vibratoDepth > 0 && i % kControlSamples == 0)
            vibrato = std::exp2(p.vibratoDepth / 12.0f * std::sin(kTwoPi * p.vibratoRate * static_cast<float>(i) * dt));
        const float f = std::clamp(freq * vibrato * (i >= arpAt ? arpFactor : 1.0f), 20.0f, 20000.0f);
        phase += f * dt;
        if (phase >= 1.0f) {
            phase -= std::floor(phase);
            noiseValue = noise();
        }
        float s = 0;
        switch (p.wave) {
            case SynthParams::Wave::Square: s = phase < std::clamp(duty, 0.05f, 0.95f) ? 1.0f : -1.0f; break;
            case SynthParams::Wave::Saw: s = 2.0f * phase - 1.0f; break;
            case SynthParams::Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case SynthParams::Wave::Noise: s = noiseValue; break;
        }
        lowState += lp * (s - lowState);
        s = lowState;
        if (hp > 0) {
            highState += hp * (s - highState);
            s -= highState;
        }
        float env;
        if (i < attackEnd) env = static_cast<float>(i) / static_cast<float>(attackEnd);
        else if (i < decayEnd) env = 1.0f - (1.0f - p.sustainLevel) * static_cast<float>(i - attackEnd) / static_cast<float>(decayEnd - attackEnd);
        else if (i < holdEnd) env = p.sustainLevel;
        else env = p.sustainLevel * (1.0f - static_cast<float>(i - holdEnd) / static_cast<float>(std::max<size_t>(total - holdEnd, 1)));
        out[i] = std::clamp(s * env * p.volume, -1.0f, 1.0f);
        freq *= slidePerSample;
        duty += p.dutySweep * dt;
    }
    return out;
}

}  // namespace

float Synth::Length(const SynthParams& p) { return p.attack + p.decay + p.sustain + (p.loop ? 0 : p.release); }

uint32_t Synth::Seed(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

std::vector<float> Synth::RenderNote(const SynthParams& p, float frequency, float holdSeconds, uint32_t seed) {
    return Render(p, frequency, holdSeconds, seed);
}

AudioClipPtr Synth::MakeClip(const std::string& name, const SynthParams& p, uint32_t seed) {
    if (!p.loop) return AudioClip::FromFloat(name, 1, kRate, Render(p, p.frequency, p.sustain, seed));
    // Render a little past the end and fade that tail into the head: the sample after the last
    // one is then the sound's own continuation.
    SynthParams body = p;
    body.release = 0;
    std::vector<float> s = Render(body, p.frequency, p.sustain + kLoopBlend, seed);
    const auto blend = std::min(static_cast<size_t>(kLoopBlend * kRate), s.size() / 2);
    const size_t length = s.size() - blend;
    for (size_t i = 0; i < blend; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(blend);
        s[i] = s[i] * t + s[length + i] * (1.0f - t);
    }
    s.resize(length);
    return AudioClip::FromFloat(name, 1, kRate, std::move(s));
}

}  // namespace engine
