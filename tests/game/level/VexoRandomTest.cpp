/*
 * Pins the random sequences to exact values, because a level is rebuilt from its seed and a single
 * changed draw would alter it. SubtractiveRandom holds its state per instance, while VexoRandom is
 * one shared generator that Init restarts, so tests call Init before comparing. Some tests count
 * consumed samples by drawing once more and matching that value against a replayed sequence. The
 * coordinate hashes must leave the shared sequence where it was.
 */
#include "game/level/VexoRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "game/level/SubtractiveRandom.h"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

std::vector<std::int32_t> Samples(std::int32_t seed, int n) {
    SubtractiveRandom generator(seed);
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(generator.Sample());
    return out;
}

// Seeds the shared generator again on entry, so two calls with equal arguments must match,
// whatever ran before.
std::vector<std::int32_t> Draws(std::int32_t seed, std::int32_t min, std::int32_t max, int n) {
    VexoRandom::Init(seed);
    std::vector<std::int32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(VexoRandom::Range(min, max));
    return out;
}

// Reference sequences of the subtractive generator; seeds 0, 1 and 42 start as the well-known
// sequences of this method, and every device must produce them exactly.
TEST(SubtractiveRandom, ReproducesReferenceSamples) {
    struct Case {
        std::int32_t seed;
        std::vector<std::int32_t> samples;
    };
    const Case cases[] = {
        {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829}},
        {1, {534011718, 237820880, 1002897798, 1657007234, 1412011072}},
        {42, {1434747710, 302596119, 269548474, 1122627734, 361709742}},
        // The seeding of |seed| = 2^31 - 1 overflows 32 bits and must wrap: the third sample differs
        // from seed 0's by the wrapped difference.
        {kMax, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}},
    };
    for (const Case& c : cases) EXPECT_EQ(Samples(c.seed, 5), c.samples) << "seed " << c.seed;
}

TEST(SubtractiveRandom, NegatedSeedsGiveTheSameSequence) {
    for (std::int32_t seed : {1, 42, 2024, 123456789, kMax}) {
        EXPECT_EQ(Samples(seed, 200), Samples(-seed, 200)) << "seed " << seed;
    }
    // kMin has no positive counterpart in 32 bits, so it cannot join the loop above; it is
    // expected to act like kMax.
    EXPECT_EQ(Samples(kMin, 200), Samples(kMax, 200));
}

TEST(SubtractiveRandom, LongRunStaysInRange) {
    for (std::int32_t seed : {0, kMax, kMin, -77}) {
        SubtractiveRandom generator(seed);
        for (int i = 0; i < 100000; ++i) {
            const std::int32_t s = generator.Sample();
            ASSERT_GE(s, 0);
            ASSERT_LT(s, SubtractiveRandom::M);
        }
    }
}

TEST(VexoRandom, InitRestartsTheSequence) {
    EXPECT_EQ(Draws(2024, 0, 1000, 6), (std::vector<std::int32_t>{115, 696, 519, 566, 13, 328}));
    EXPECT_EQ(Draws(-2024, 0, 1000, 6), Draws(2024, 0, 1000, 6));
    // The first value follows from this seed's first sample: 1559595546 / 2^31 is about 0.726243,
    // times 1000000.
    EXPECT_EQ(Draws(kMax, 0, 1000000, 6), (std::vector<std::int32_t>{726243, 817325, 768022, 558161, 206033, 558884}));
    EXPECT_EQ(VexoRandom::seed, kMax);
}

TEST(VexoRandom, IntegerRangeExcludesTheUpperBoundAndOrdersBounds) {
    const auto forward = Draws(5, 0, 10, 2000);
    std::set<std::int32_t> seen(forward.begin(), forward.end());
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Draws(5, 10, 0, 2000), forward);
    EXPECT_EQ(Draws(123, -5, 5, 8), (std::vector<std::int32_t>{4, 4, 2, 3, 2, -5, -5, -4}));
}

TEST(VexoRandom, EqualBoundsReturnTheBoundAndConsumeOneSample) {
    VexoRandom::Init(123);
    // Eight draws use samples 1 to 8 and the equal bounds take the ninth, which leaves the tenth
    // for the full range.
    for (int i = 0; i < 8; ++i) VexoRandom::Range(-5, 5);
    EXPECT_EQ(VexoRandom::Range(5, 5), 5);
    // Sample 10 of seed 123 takes the two-sample path of the full range.
    EXPECT_EQ(VexoRandom::Range(kMin, kMax), -1353106830);

    VexoRandom::Init(9);
    EXPECT_EQ(VexoRandom::Range(kMin, kMin), kMin);
    // This is the second value after seeding if the equal-bounds call used one sample. The replay
    // below discards one ordinary draw and must land on the same number.
    const std::int32_t afterEqual = VexoRandom::Range(0, 1000000);
    VexoRandom::Init(9);
    VexoRandom::Range(0, 1000000);
    EXPECT_EQ(VexoRandom::Range(0, 1000000), afterEqual);
}

TEST(VexoRandom, FullIntegerRangeTakesTwoSamples) {
    for (std::int32_t seed : {3, 2024, kMin}) {
        VexoRandom::Init(seed);
        std::int64_t lowest = kMax, highest = kMin;
        for (int i = 0; i < 2000; ++i) {
            const std::int32_t v = VexoRandom::Range(kMax, kMin);  // reversed on purpose
            lowest = std::min<std::int64_t>(lowest, v);
            highest = std::max<std::int64_t>(highest, v);
        }
        // Both ends must be passed by more than a billion, which a draw covering only half the
        // range would fail.
        EXPECT_LT(lowest, -1000000000) << "seed " << seed;
        EXPECT_GT(highest, 1000000000) << "seed " << seed;
        EXPECT_NE(highest, kMax);
        const std::int32_t next = VexoRandom::Range(0, 1000);
        SubtractiveRandom twin(seed);
        // 2000 full-range draws at two samples each: the twin skips 4000 and must then agree on
        // the next draw.
        for (int i = 0; i < 4000; ++i) twin.Sample();
        EXPECT_EQ(next, twin.Range(0, 1000)) << "seed " << seed;
    }
}

TEST(VexoRandom, FloatRangeMatchesReferenceDraws) {
    VexoRandom::Init(7);
    EXPECT_EQ(VexoRandom::Range(0.0f, 1.0f), 0x1.886af2p-2f);
    EXPECT_EQ(VexoRandom::Range(0.0f, 1.0f), 0x1.be153ap-1f);
    EXPECT_EQ(VexoRandom::Range(0.0f, 1.0f), 0x1.52668cp-1f);
    EXPECT_FLOAT_EQ(VexoRandom::Range(-2.5f, 2.5f), -2.23869157f);
}

// Reversed float bounds are swapped by arithmetic: the result is the draw over the bounds that the
// rounded swap leaves, which may differ from the given ones.
TEST(VexoRandom, FloatSwapRoundsTheBounds) {
    struct Case {
        float min, max;               // as passed, min > max
        float swappedMin, swappedMax;  // what the arithmetic swap leaves
    };
    // In the third case 3 + -33554432 rounds to -33554428, as floats of that size are 2 apart, and
    // taking the large bound away again leaves 4 instead of 3. In the fourth, 1e-8 vanishes in the
    // sum with 1 and comes back as 0.
    const Case cases[] = {
        {3.0f, 1.0f, 1.0f, 3.0f},
        {0.3f, 0.1f, std::nextafter(0.1f, 0.0f), 0.3f},
        {3.0f, -33554432.0f, -33554432.0f, 4.0f},
        {1.0f, 1e-8f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        for (std::int32_t seed : {7, 99, -3}) {
            VexoRandom::Init(seed);
            const float swapped = VexoRandom::Range(c.min, c.max);
            VexoRandom::Init(seed);
            EXPECT_EQ(swapped, VexoRandom::Range(c.swappedMin, c.swappedMax)) << c.min << " " << c.max;
        }
    }
    VexoRandom::Init(7);
    const float v = VexoRandom::Range(3.0f, 1.0f);
    // The first draw of seed 7 over 0 to 1 is about 0.38322, so 1 + 2 * 0.38322 = 1.76644.
    EXPECT_FLOAT_EQ(v, 1.76644087f);
}

TEST(VexoRandom, HashesHaveTheirStatedValues) {
    EXPECT_EQ(VexoRandom::Rnd(1, 0, 0), 73856093u);
    EXPECT_EQ(VexoRandom::Rnd(0, 1, 0), 19349663u);
    EXPECT_EQ(VexoRandom::Rnd(0, 0, 1), 83492791u);
    // Products wrap modulo 2^32.
    EXPECT_EQ(VexoRandom::Rnd(100, 200, 300), 2322244120u);
    EXPECT_EQ(VexoRandom::Rnd(-7, 123456, kMin), 1347736757u);
    // Hash 0 is the middle of the signed range, hence one half.
    EXPECT_EQ(VexoRandom::Rndf(0, 0, 0), 0.5f);
    // The extremes of the signed hash map to exactly 0 and 1.
    EXPECT_EQ(VexoRandom::Rnd(kMin, 0, 0), 0x80000000u);
    EXPECT_EQ(VexoRandom::Rndf(kMin, 0, 0), 0.0f);
    EXPECT_EQ(VexoRandom::Rnd(1420394507, 0, 0), 0x7fffffffu);
    EXPECT_EQ(VexoRandom::Rndf(1420394507, 0, 0), 1.0f);
}

TEST(VexoRandom, GridValuesUseTheStoredSeedAndDrawNothing) {
    VexoRandom::Init(77);
    EXPECT_EQ(VexoRandom::Rnd(3, 4, 77), 1989686624u);
    // The hash for (3, 4) with seed 77 is 1989686624; its remainder by 10 is 4, added to the lower
    // bound 0.
    EXPECT_EQ(VexoRandom::Range2D(0, 10, 3, 4), 4);
    // The lower bound is the first argument, not the smaller one.
    EXPECT_EQ(VexoRandom::Range2D(10, 0, 3, 4), 14);
    // Sum and difference wrap to 32 bits.
    EXPECT_EQ(VexoRandom::Range2D(kMax, kMax - 10, 3, 4), kMin + 3);
    EXPECT_EQ(VexoRandom::Range2D(kMin, kMax, 3, 4), kMin);  // the difference wraps to -1
    // A difference of 0 gives the bound itself and must not reach the remainder, which would
    // divide by zero.
    EXPECT_EQ(VexoRandom::Range2D(6, 6, 3, 4), 6);

    VexoRandom::Init(0);
    // Seed 0 at (0, 0) hashes to 0, which maps to 0.5: 2 + 0.5 * 2 = 3.
    EXPECT_EQ(VexoRandom::Range2D(2.0f, 4.0f, 0, 0), 3.0f);

    VexoRandom::Init(31);
    const auto before = VexoRandom::Range(0, 1000000);
    // Restarts the sequence before the four hash calls; if one of them drew a sample, the final
    // Range would no longer repeat `before`.
    VexoRandom::Init(31);
    VexoRandom::Rnd(1, 2, 3);
    VexoRandom::Rndf(1, 2, 3);
    VexoRandom::Range2D(0, 5, 1, 2);
    VexoRandom::Range2D(0.0f, 5.0f, 1, 2);
    EXPECT_EQ(VexoRandom::Range(0, 1000000), before);
}

}  // namespace
