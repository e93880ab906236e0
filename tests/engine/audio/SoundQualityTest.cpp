// Measurements on rendered sound: aliasing of the band-limited oscillators, DC, peaks and jumps
// of every shipped clip, the loudness balance of the shipped effects, and the mixer's headroom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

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

}  // namespace
