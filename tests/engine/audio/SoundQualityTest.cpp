// Measurements on rendered sound: aliasing of the band-limited oscillators, DC, peaks and jumps
// of every shipped clip, the loudness balance of the shipped effects, and the mixer's headroom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"
#include "engine/audio/SynthPresets.h"

using engine::Synth;
using engine::SynthParams;

namespace {

const std::filesystem::path kShipped = std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets/sfx";
constexpr double kPi = 3.14159265358979323846;
const float kMinus1dB = std::pow(10.0f, -1.0f / 20);

// Power of DFT bin k of `x` (a plain sum: only a few hundred bins are asked for).
double BinPower(std::span<const float> x, int k) {
    double re = 0, im = 0;
    const double w = 2 * kPi * k / static_cast<double>(x.size());
    // A rotating phasor instead of sin/cos per sample; renormalised now and then against drift.
    double c = 1, s = 0;
    const double cw = std::cos(w), sw = std::sin(w);
    for (size_t n = 0; n < x.size(); ++n) {
        re += x[n] * c;
        im -= x[n] * s;
        const double nc = c * cw - s * sw;
        s = s * cw + c * sw;
        c = nc;
        if (n % 512 == 511) {
            const double m = std::hypot(c, s);
            c /= m, s /= m;
        }
    }
    return re * re + im * im;
}

// Energy above 16 kHz that is not a harmonic of 1 kHz, in dB against the fundamental. 4410
// samples hold exactly 100 periods and every alias of a 1 kHz tone lands on a 10 Hz bin, so a
// plain rectangular window leaks nothing.
double AliasingBelowFundamental(const SynthParams& p) {
    const std::vector<float> s = Synth::RenderNote(p, 1000, 0.3f, 1);
    const std::span<const float> window(s.data() + 4410, 4410);  // after the start has settled
    double alias = 0;
    for (int k = 1600; k <= 2205; ++k)
        if (k % 100 != 0) alias += BinPower(window, k);
    return 10 * std::log10(BinPower(window, 100) / alias);
}

TEST(SoundQuality, SquareAndSawAtOneKilohertzFoldNothingBack) {
    SynthParams p;
    p.attack = 0, p.decay = 0, p.sustainLevel = 1, p.release = 0, p.volume = 0.5f;
    for (const float duty : {0.5f, 0.25f, 0.1f}) {
        p.wave = SynthParams::Wave::Square, p.duty = duty;
        EXPECT_GE(AliasingBelowFundamental(p), 50.0) << "square, duty " << duty;
    }
    p.wave = SynthParams::Wave::Saw;
    EXPECT_GE(AliasingBelowFundamental(p), 50.0) << "saw";
}

// The largest step between neighbouring samples inside the sound, and the largest at its edges:
// the start (from silence), the end (to silence) or, for a loop, the seam, and every point a music
// note may start on (`boundaries`, in samples, each looked at ±2 samples).
struct Steps {
    float inWave = 0, atEdges = 0;
};
Steps MeasureSteps(std::span<const float> s, bool loop, const std::vector<size_t>& boundaries) {
    Steps r;
    std::vector<bool> edge(s.size(), false);
    for (size_t b : boundaries)
        for (size_t i = b >= 2 ? b - 2 : 0; i <= b + 2 && i < s.size(); ++i) edge[i] = true;
    for (size_t i = 1; i < s.size(); ++i) {
        const float step = std::fabs(s[i] - s[i - 1]);
        (edge[i] ? r.atEdges : r.inWave) = std::max(edge[i] ? r.atEdges : r.inWave, step);
    }
    if (loop) r.atEdges = std::max(r.atEdges, std::fabs(s.front() - s.back()));
    else r.atEdges = std::max({r.atEdges, std::fabs(s.front()), std::fabs(s.back())});
    return r;
}

// Loudness of the audible part: the power of 10 ms windows within 20 dB of the loudest window.
double LoudnessDb(std::span<const float> s) {
    constexpr size_t kWindow = Synth::kRate / 100;
    std::vector<double> powers;
    for (size_t at = 0; at + kWindow <= s.size(); at += kWindow) {
        double sum = 0;
        for (size_t i = at; i < at + kWindow; ++i) sum += static_cast<double>(s[i]) * s[i];
        powers.push_back(sum / kWindow);
    }
    const double loudest = *std::max_element(powers.begin(), powers.end());
    double sum = 0;
    int count = 0;
    for (double p : powers)
        if (p >= loudest / 100) sum += p, ++count;
    return 10 * std::log10(sum / count);
}

struct Shipped {
    engine::SynthPresets presets = engine::SynthPresets::LoadFolder(kShipped);
    engine::AudioClipLibrary clips;
    Shipped() { clips.LoadSynthFolder(kShipped); }
};
const Shipped& ShippedSounds() {
    static const Shipped shipped;
    return shipped;
}

TEST(SoundQuality, EveryShippedClipIsFreeOfDcUnderTheCeilingAndJoinsWithoutAJump) {
    const Shipped& shipped = ShippedSounds();
    for (const std::string& name : shipped.clips.names()) {
        SCOPED_TRACE(name);
        const auto d = shipped.clips.Find(name)->data();
        double sum = 0;
        float peak = 0;
        for (float v : d) sum += v, peak = std::max(peak, std::fabs(v));
        EXPECT_LE(std::fabs(sum / static_cast<double>(d.size())), 0.002);
        EXPECT_LE(peak, kMinus1dB);
        std::vector<size_t> boundaries;
        bool loop = true;
        if (auto m = shipped.presets.music.find(name); m != shipped.presets.music.end()) {
            const double step = 15.0 / m->second.bpm * Synth::kRate;
            for (int k = 1; k < m->second.steps; ++k) boundaries.push_back(static_cast<size_t>(std::llround(k * step)));
        } else {
            loop = shipped.presets.effects.at(name).loop;
        }
        const Steps steps = MeasureSteps(d, loop, boundaries);
        EXPECT_LE(steps.atEdges, steps.inWave);
    }
}

TEST(SoundQuality, EffectsAreWithinThreeDecibelsOfEachOtherAndTheMusicSitsUnder) {
    const Shipped& shipped = ShippedSounds();
    std::map<std::string, double> effects, music;
    for (const auto& [name, p] : shipped.presets.effects) effects[name] = LoudnessDb(shipped.clips.Find(name)->data());
    for (const auto& [name, m] : shipped.presets.music) music[name] = LoudnessDb(shipped.clips.Find(name)->data());
    double mean = 0;
    for (const auto& [name, db] : effects) mean += db / static_cast<double>(effects.size());
    std::string table;
    for (const auto* group : {&effects, &music})
        for (const auto& [name, db] : *group) table += name + " " + std::to_string(db - mean) + " dB\n";
    for (const auto& [name, db] : effects) EXPECT_NEAR(db, mean, 3.0) << name << "\n" << table;
    for (const auto& [name, db] : music) {
        EXPECT_LE(db, mean - 2.0) << name << "\n" << table;
        EXPECT_GE(db, mean - 8.0) << name << "\n" << table;
    }
}

// The busiest moment the game makes: a tap, the worm's step, a purchase and its death at once over
// each music loop. The mix stays under -1 dBFS, turned down smoothly rather than flattened.
TEST(SoundQuality, TheBusiestMomentOverAnyMusicStaysUnderTheCeilingUnclipped) {
    const Shipped& shipped = ShippedSounds();
    for (const auto& [music, preset] : shipped.presets.music) {
        SCOPED_TRACE(music);
        engine::Mixer mixer;
        mixer.Play(mixer.Create(), shipped.clips.Find(music), true, 1);
        for (const char* effect : {"tap_0", "step_up", "buy", "worm_death"}) mixer.Play(mixer.Create(), shipped.clips.Find(effect), false, 1);
        std::vector<float> out(2 * Synth::kRate);
        for (int done = 0; done < Synth::kRate; done += 1024) mixer.Mix(out.data() + 2 * done, std::min(1024, Synth::kRate - done), Synth::kRate);
        float peak = 0;
        int flat = 0;
        for (size_t i = 4; i < out.size(); i += 2) {
            peak = std::max(peak, std::fabs(out[i]));
            if (std::fabs(out[i]) > 0.5f && out[i] == out[i - 2] && out[i - 2] == out[i - 4]) ++flat;
        }
        EXPECT_LE(peak, kMinus1dB);
        EXPECT_GT(peak, 0.2f);
        EXPECT_EQ(flat, 0);
    }
}

}  // namespace
