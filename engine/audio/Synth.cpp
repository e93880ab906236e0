#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr size_t kControlSamples = 32;

float OnePoleCoefficient(float cutoff) {
    return 1.0f - std::exp(-kTwoPi * std::min(cutoff, Synth::kRate * 0.45f) / Synth::kRate);
}

// The band-limited step: what a jump of the naive square or saw should have been, tabulated at kBlepPhases points per sample over
// ±kBlepHalfWidth samples. Its low-pass (a Blackman-Harris windowed sinc, -6 dB at 0.42 of the
// rate) stops before the Nyquist frequency, so harmonics above it are left out rather than
// folded back; the band 18..22 kHz loses a little brightness, which is the price.
constexpr int kBlepHalfWidth = 16;
constexpr int kBlepPhases = 64;
constexpr int kBlepPoints = 2 * kBlepHalfWidth * kBlepPhases + 1;
constexpr double kBlepCutoff = 0.42;

struct BlepTable {
    std::array<float, kBlepPoints + 1> step{};  // the band-limited step, 0..1; one spare point
    BlepTable() {
        constexpr double pi = 3.14159265358979323846;
        std::array<double, kBlepPoints> kernel{};
        for (int j = 0; j < kBlepPoints; ++j) {
            const double t = static_cast<double>(j) / kBlepPhases - kBlepHalfWidth;  // samples from the jump
            const double x = 2 * kBlepCutoff * t;
            const double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
            const double w = 2 * pi * j / (kBlepPoints - 1);
            kernel[static_cast<size_t>(j)] = sinc * (0.35875 - 0.48829 * std::cos(w) + 0.14128 * std::cos(2 * w) - 0.01168 * std::cos(3 * w));
        }
        // Trapezoid integral of the kernel, normalised to rise from 0 to 1.
        std::array<double, kBlepPoints> integral{};
        for (size_t j = 1; j < kBlepPoints; ++j) integral[j] = integral[j - 1] + 0.5 * (kernel[j - 1] + kernel[j]);
        for (size_t j = 0; j < kBlepPoints; ++j) step[j] = static_cast<float>(integral[j] / integral.back());
        step[kBlepPoints] = 1;
    }
};

const BlepTable& Blep() {
    static const BlepTable table;
    return table;
}

// Adds the band-limiting correction of a jump by `height` at `at` (fractional sample index).
void AddBlep(std::vector<float>& out, double at, float height) {
    const auto& h = Blep().step;
    const auto first = static_cast<int64_t>(std::floor(at)) - kBlepHalfWidth + 1;
    const auto end = std::min<int64_t>(first + 2 * kBlepHalfWidth, static_cast<int64_t>(out.size()));
    for (int64_t n = std::max<int64_t>(first, 0); n < end; ++n) {
        const double x = (static_cast<double>(n) - at + kBlepHalfWidth) * kBlepPhases;
        const auto j = static_cast<size_t>(x);
        const auto frac = static_cast<float>(x - static_cast<double>(j));
        // The step is interpolated, the naive jump (already in `out`) taken off exactly: the
        // difference itself jumps at the crossing, where interpolating it would smear.
        const float naive = static_cast<double>(n) >= at ? 1.0f : 0.0f;
        out[static_cast<size_t>(n)] += height * (h[j] + frac * (h[j + 1] - h[j]) - naive);
    }
}

// Renders attack, decay, `hold` seconds at the sustain level and the release.
std::vector<float> Render(const SynthParams& p, float frequency, float hold, uint32_t seed) {
    const float a = std::max(p.attack, 0.0f), d = std::max(p.decay, 0.0f), r = std::max(p.release, 0.0f);
    hold = std::max(hold, 0.0f);
    const auto total = static_cast<size_t>(std::ceil((a + d + hold + r) * Synth::kRate));
    std::vector<float> out(total, 0.0f);
    if (total == 0) return out;

    const float dt = 1.0f / Synth::kRate;
    const float slidePerSample = std::exp2(p.slide * dt);
    const float arpFactor = std::exp2(p.arpeggio / 12.0f);
    const auto arpAt = p.arpeggioTime > 0 ? static_cast<size_t>(p.arpeggioTime * Synth::kRate) : total;

    uint32_t rng = seed ? seed : 0x9E3779B9u;
    const auto noise = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<float>(rng) * (2.0f / 4294967295.0f) - 1.0f;
    };

    // The oscillator first, into `out`: band-limiting a jump corrects samples on both sides of it.
    // The pulse is offset by its own mean (2·duty − 1), so a narrow duty carries no DC.
    float freq = frequency, phase = 0, duty = p.duty, noiseValue = noise(), vibrato = 1;
    bool high = true;
    for (size_t i = 0; i < total; ++i) {
        // Vibrato moves at a few hertz: working it out every kControlSamples is inaudible and cheap.
        if (p.vibratoDepth > 0 && i % kControlSamples == 0)
            vibrato = std::exp2(p.vibratoDepth / 12.0f * std::sin(kTwoPi * p.vibratoRate * static_cast<float>(i) * dt));
        const float f = std::clamp(freq * vibrato * (i >= arpAt ? arpFactor : 1.0f), 20.0f, 20000.0f);
        const float inc = f * dt;
        const float before = phase;
        phase += inc;
        const float pw = std::clamp(duty, 0.05f, 0.95f);
        const auto when = [&](float crossing) { return static_cast<double>(i) - static_cast<double>((phase - crossing) / inc); };
        switch (p.wave) {
            case SynthParams::Wave::Square:
                if (high && before < pw && phase >= pw) AddBlep(out, when(pw), -2.0f), high = false;
                if (phase >= 1.0f) {
                    AddBlep(out, when(1.0f), 2.0f), high = true;
                    if (phase >= 1.0f + pw) AddBlep(out, when(1.0f + pw), -2.0f), high = false;
                }
                break;
            case SynthParams::Wave::Saw:
                if (phase >= 1.0f) AddBlep(out, when(1.0f), -2.0f);
                break;
            default: break;
        }
        if (phase >= 1.0f) {
            phase -= std::floor(phase);
            noiseValue = noise();
        }
        float s = 0;
        switch (p.wave) {
            case SynthParams::Wave::Square: s = (high ? 1.0f : -1.0f) - (2.0f * pw - 1.0f); break;
            case SynthParams::Wave::Saw: s = 2.0f * phase - 1.0f; break;
            case SynthParams::Wave::Sine: s = std::sin(kTwoPi * phase); break;
            case SynthParams::Wave::Noise: s = noiseValue; break;
        }
        out[i] += s;
        freq *= slidePerSample;
        duty += p.dutySweep * dt;
    }

    // Filters and the envelope. A sound that starts or ends at full level gets a short ramp, so
    // it never jumps from or to silence mid-wave.
    const float lp = p.lowPass > 0 ? OnePoleCoefficient(p.lowPass) : 1.0f;
    const float hp = p.highPass > 0 ? OnePoleCoefficient(p.highPass) : 0.0f;
    const auto attackEnd = static_cast<size_t>(a * Synth::kRate);
    const auto decayEnd = attackEnd + static_cast<size_t>(d * Synth::kRate);
    const auto holdEnd = decayEnd + static_cast<size_t>(hold * Synth::kRate);
    const auto ramp = static_cast<size_t>(Synth::kEdgeRamp * Synth::kRate);
    const bool rampIn = attackEnd < ramp, rampOut = !p.loop && total - std::min(holdEnd, total) < ramp;
    std::vector<float> envelope(total);
    float lowState = 0, highState = 0;
    double weighted = 0, weight = 0;
    for (size_t i = 0; i < total; ++i) {
        float s = out[i];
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
        if (rampIn && i < ramp) env *= static_cast<float>(i) / static_cast<float>(ramp);
        if (rampOut && total - i <= ramp) env *= static_cast<float>(total - 1 - i) / static_cast<float>(ramp);
        env *= p.volume;
        envelope[i] = env;
        out[i] = s;
        weighted += static_cast<double>(s) * env;
        weight += env;
    }
    // What DC the filtered wave still holds over this envelope (noise, sweeps, a part-period
    // tail) comes off in the envelope's shape: the sound's mean is zero and its edges stay put.
    const auto offset = static_cast<float>(weight > 0 ? weighted / weight : 0.0);
    for (size_t i = 0; i < total; ++i) out[i] = (out[i] - offset) * envelope[i];
    return out;
}

// Gain staging instead of clipping: a sound whose peak passes the ceiling is turned down whole.
void KeepUnderCeiling(std::vector<float>& s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    if (peak <= Synth::kCeiling) return;
    const float gain = Synth::kCeiling / peak;
    for (float& v : s) v *= gain;
}

}  // namespace

float Synth::Length(const SynthParams& p) { return p.attack + p.decay + p.sustain + (p.loop ? 0 : p.release); }

uint32_t Synth::Seed(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

std::vector<float> Synth::RenderNote(const SynthParams& p, float frequency, float holdSeconds, uint32_t seed) {
    std::vector<float> s = Render(p, frequency, holdSeconds, seed);
    KeepUnderCeiling(s);
    return s;
}

AudioClipPtr Synth::MakeClip(const std::string& name, const SynthParams& p, uint32_t seed) {
    if (!p.loop) return AudioClip::FromFloat(name, 1, kRate, RenderNote(p, p.frequency, p.sustain, seed));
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
    // A loop has no edges, so its mean can come off as a constant.
    double sum = 0;
    for (float v : s) sum += v;
    const auto mean = static_cast<float>(sum / static_cast<double>(std::max<size_t>(s.size(), 1)));
    for (float& v : s) v -= mean;
    KeepUnderCeiling(s);
    return AudioClip::FromFloat(name, 1, kRate, std::move(s));
}

}  // namespace engine
