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

// The band-limited step: what a jump of the naive square or saw should have been, tabulated at
// kBlepPhases points per sample over ±kBlepHalfWidth samples. Its low-pass (a Blackman-Harris windowed sinc, -6 dB at 0.42 of the
// rate) stops before the Nyquist frequency, so harmonics above it are left out rather than
// folded back; the band 18..22 kHz loses a little brightness, which is the price.
constexpr int kBlepHalfWidth = 16;
constexpr int kBlepPhases = 64;
constexpr int kBlepPoints = 2 * kBlepHalfWidth * kBlepPhases + 1;
constexpr double kBlepCutoff = 0.42;

struct BlepTable {
    // step[q][k]: the band-limited step at q/kBlepPhases + k − kBlepHalfWidth samples from the
    // jump, laid out by phase so that one jump reads two contiguous rows.
    std::array<std::array<float, 2 * kBlepHalfWidth>, kBlepPhases + 2> step{};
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
        // Trapezoid integral of the kernel, normalised to rise from 0 to 1 (1 past the end).
        std::array<double, kBlepPoints + 1> integral{};
        for (size_t j = 1; j < kBlepPoints; ++j) integral[j] = integral[j - 1] + 0.5 * (kernel[j - 1] + kernel[j]);
        integral[kBlepPoints] = integral[kBlepPoints - 1];
        for (size_t q = 0; q < step.size(); ++q)
            for (size_t k = 0; k < 2 * kBlepHalfWidth; ++k)
                step[q][k] = static_cast<float>(integral[k * kBlepPhases + q] / integral[kBlepPoints - 1]);
    }
};

const BlepTable& Blep() {
    static const BlepTable table;
    return table;
}

// Adds the band-limiting correction of a jump by `height` at `at` (fractional sample index): the
// band-limited step, interpolated between phases, less the naive jump already in `out`, which is
// taken off exactly (the difference itself jumps there, where interpolating it would smear).
void AddBlep(float* out, int64_t size, double at, float height) {
    const auto whole = static_cast<int64_t>(std::floor(at));
    const int64_t first = whole - kBlepHalfWidth + 1;
    const double u = 1.0 - (at - static_cast<double>(whole));  // (0, 1]: from the jump to sample whole + 1
    const double scaled = u * kBlepPhases;
    const auto q = static_cast<size_t>(scaled);
    const auto frac = static_cast<float>(scaled - static_cast<double>(q));
    const auto& lo = Blep().step[q];
    const auto& hi = Blep().step[q + 1];
    const int kLo = static_cast<int>(std::max<int64_t>(0, -first));
    const int kHi = static_cast<int>(std::min<int64_t>(2 * kBlepHalfWidth, size - first));
    float* o = out + first;
    for (int k = kLo; k < kHi; ++k) o[k] += height * (lo[static_cast<size_t>(k)] + frac * (hi[static_cast<size_t>(k)] - lo[static_cast<size_t>(k)]));
    const int naiveFrom = u >= 1.0 ? kBlepHalfWidth - 1 : kBlepHalfWidth;  // samples at or after the jump
    for (int k = std::max(kLo, naiveFrom); k < kHi; ++k) o[k] -= height;
}

struct Noise {
    uint32_t state;
    float operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) * (2.0f / 4294967295.0f) - 1.0f;
    }
};

// The oscillator into `out` (zeroed), one loop per wave so the per-sample work stays small. The
// pulse is offset by its own mean (2·duty − 1), so a narrow duty carries no DC.
template <SynthParams::Wave W>
void Oscillate(const SynthParams& p, float frequency, std::vector<float>& out, uint32_t seed) {
    const size_t total = out.size();
    const float dt = 1.0f / Synth::kRate;
    const float slidePerSample = std::exp2(p.slide * dt);
    const float arpFactor = std::exp2(p.arpeggio / 12.0f);
    const auto arpAt = p.arpeggioTime > 0 ? static_cast<size_t>(p.arpeggioTime * Synth::kRate) : total;
    Noise noise{seed ? seed : 0x9E3779B9u};
    float freq = frequency, phase = 0, duty = p.duty, noiseValue = noise(), vibrato = 1;
    bool high = true;
    float* o = out.data();
    const auto size = static_cast<int64_t>(total);
    for (size_t i = 0; i < total; ++i) {
        // Vibrato moves at a few hertz: working it out every kControlSamples is inaudible and cheap.
        if (p.vibratoDepth > 0 && i % kControlSamples == 0)
            vibrato = std::exp2(p.vibratoDepth / 12.0f * std::sin(kTwoPi * p.vibratoRate * static_cast<float>(i) * dt));
        const float inc = std::clamp(freq * vibrato * (i >= arpAt ? arpFactor : 1.0f), 20.0f, 20000.0f) * dt;
        const float before = phase;
        phase += inc;
        freq *= slidePerSample;
        const auto when = [&](float crossing) { return static_cast<double>(i) - static_cast<double>((phase - crossing) / inc); };
        if constexpr (W == SynthParams::Wave::Square) {
            const float pw = std::clamp(duty, 0.05f, 0.95f);
            duty += p.dutySweep * dt;
            if (high && before < pw && phase >= pw) AddBlep(o, size, when(pw), -2.0f), high = false;
            if (phase >= 1.0f) {
                AddBlep(o, size, when(1.0f), 2.0f), high = true;
                if (phase >= 1.0f + pw) AddBlep(o, size, when(1.0f + pw), -2.0f), high = false;
                phase -= std::floor(phase);
            }
            o[i] += (high ? 1.0f : -1.0f) - (2.0f * pw - 1.0f);
        } else if constexpr (W == SynthParams::Wave::Saw) {
            if (phase >= 1.0f) {
                AddBlep(o, size, when(1.0f), -2.0f);
                phase -= std::floor(phase);
            }
            o[i] += 2.0f * phase - 1.0f;
        } else if constexpr (W == SynthParams::Wave::Sine) {
            if (phase >= 1.0f) phase -= std::floor(phase);
            o[i] = std::sin(kTwoPi * phase);
        } else {
            if (phase >= 1.0f) {
                phase -= std::floor(phase);
                noiseValue = noise();
            }
            o[i] = noiseValue;
        }
    }
}

// Fills env[from, to) with a straight line from `start` to `end` (end not reached).
void Line(std::vector<float>& env, size_t from, size_t to, float start, float end) {
    const float slope = to > from ? (end - start) / static_cast<float>(to - from) : 0.0f;
    for (size_t i = from; i < to; ++i) env[i] = start + slope * static_cast<float>(i - from);
}

// Renders attack, decay, `hold` seconds at the sustain level and the release.
std::vector<float> Render(const SynthParams& p, float frequency, float hold, uint32_t seed) {
    const float a = std::max(p.attack, 0.0f), d = std::max(p.decay, 0.0f), r = std::max(p.release, 0.0f);
    hold = std::max(hold, 0.0f);
    const auto total = static_cast<size_t>(std::ceil((a + d + hold + r) * Synth::kRate));
    std::vector<float> out(total, 0.0f);
    if (total == 0) return out;
    switch (p.wave) {
        case SynthParams::Wave::Square: Oscillate<SynthParams::Wave::Square>(p, frequency, out, seed); break;
        case SynthParams::Wave::Saw: Oscillate<SynthParams::Wave::Saw>(p, frequency, out, seed); break;
        case SynthParams::Wave::Sine: Oscillate<SynthParams::Wave::Sine>(p, frequency, out, seed); break;
        case SynthParams::Wave::Noise: Oscillate<SynthParams::Wave::Noise>(p, frequency, out, seed); break;
    }

    if (p.lowPass > 0 || p.highPass > 0) {
        const float lp = p.lowPass > 0 ? OnePoleCoefficient(p.lowPass) : 1.0f;
        const float hp = p.highPass > 0 ? OnePoleCoefficient(p.highPass) : 0.0f;
        float lowState = 0, highState = 0;
        for (float& s : out) {
            lowState += lp * (s - lowState);
            highState += hp * (lowState - highState);
            s = lowState - highState;
        }
    }

    // The envelope. A sound that starts or ends at full level gets a short ramp, so it never
    // jumps from or to silence mid-wave.
    const size_t attackEnd = std::min(total, static_cast<size_t>(a * Synth::kRate));
    const size_t decayEnd = std::min(total, attackEnd + static_cast<size_t>(d * Synth::kRate));
    const size_t holdEnd = std::min(total, decayEnd + static_cast<size_t>(hold * Synth::kRate));
    std::vector<float> env(total);
    Line(env, 0, attackEnd, 0, 1);
    Line(env, attackEnd, decayEnd, 1, p.sustainLevel);
    Line(env, decayEnd, holdEnd, p.sustainLevel, p.sustainLevel);
    Line(env, holdEnd, total, p.sustainLevel, 0);
    const size_t ramp = std::min(total, static_cast<size_t>(Synth::kEdgeRamp * Synth::kRate));
    if (attackEnd < ramp)
        for (size_t i = 0; i < ramp; ++i) env[i] *= static_cast<float>(i) / static_cast<float>(ramp);
    if (!p.loop && total - holdEnd < ramp)
        for (size_t i = total - ramp; i < total; ++i) env[i] *= static_cast<float>(total - 1 - i) / static_cast<float>(ramp);

    // What DC the filtered wave still holds over this envelope (noise, sweeps, a part-period
    // tail) comes off in the envelope's shape: the sound's mean is zero and its edges stay put.
    // Four partial sums in turn keep the additions from waiting on one another.
    std::array<double, 4> weighted{}, weight{};
    for (size_t i = 0; i < total; ++i) {
        weighted[i % 4] += static_cast<double>(out[i] * env[i]);
        weight[i % 4] += env[i];
    }
    const double w = weight[0] + weight[1] + weight[2] + weight[3];
    const auto offset = static_cast<float>(w > 0 ? (weighted[0] + weighted[1] + weighted[2] + weighted[3]) / w : 0.0);
    for (size_t i = 0; i < total; ++i) out[i] = (out[i] - offset) * env[i] * p.volume;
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
