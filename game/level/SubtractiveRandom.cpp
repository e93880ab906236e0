/*
 * Fills a table from the seed, then makes each sample by subtracting one entry from another and
 * storing the result over the first. Fraction and Range draw through Sample, so their calls
 * advance the same sequence.
 */
#include "game/level/SubtractiveRandom.h"

#include <cstdlib>

namespace {

// Wrapping 32-bit subtraction; the seeding of large seeds overflows and must wrap, not trap.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

SubtractiveRandom::SubtractiveRandom(std::int32_t seed) {
    // abs(INT32_MIN) has no 32-bit result, so that seed is treated as M; a seed and its negative
    // give the same sequence.
    const std::int32_t a = seed == INT32_MIN ? M : std::abs(seed);
    std::int32_t mj = WrapSub(161803398, a);
    table_[55] = mj;
    std::int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so the steps 21, 42, 8 and so on reach each entry from 1 to
        // 54 once.
        const int ii = (21 * i) % 55;
        table_[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0) mk = WrapAdd(mk, M);
        mj = table_[ii];
    }
    for (int pass = 0; pass < 4; ++pass) {
        for (int i = 1; i < 56; ++i) {
            table_[i] = WrapSub(table_[i], table_[1 + (i + 30) % 55]);
            if (table_[i] < 0) table_[i] = WrapAdd(table_[i], M);
        }
    }
    inext_ = 0;
    inextp_ = 21;
}

std::int32_t SubtractiveRandom::Sample() {
    if (++inext_ >= 56) inext_ = 1;
    if (++inextp_ >= 56) inextp_ = 1;
    std::int32_t r = WrapSub(table_[inext_], table_[inextp_]);
    if (r == M) {
        r = M - 1;
    } else if (r < 0) {
        r = WrapAdd(r, M);
    }
    table_[inext_] = r;
    return r;
}

double SubtractiveRandom::Fraction() { return Sample() * (1.0 / 2147483647.0); }

std::int32_t SubtractiveRandom::Range(std::int32_t lo, std::int32_t hi) {
    const std::int64_t range = static_cast<std::int64_t>(hi) - lo;
    std::int64_t offset;
    if (range <= M) {
        // Truncation keeps the result below hi: Range(3, 7) with fraction 0.6 gives 2.4, offset 2,
        // result 5.
        offset = static_cast<std::int64_t>(Fraction() * static_cast<double>(range));
    } else {
        // A 31-bit sample cannot cover the range: combine two, the second one's parity giving the sign.
        std::int32_t r1 = Sample();
        const std::int32_t r2 = Sample();
        if (r2 % 2 == 0) r1 = -r1;
        // r1 lies within 2147483646 of zero, so the sum is 0 to 4294967292 and d stays below 1.
        const double d = (r1 + 2147483646.0) / 4294967293.0;
        offset = static_cast<std::int64_t>(d * static_cast<double>(range));
    }
    return static_cast<std::int32_t>(lo + offset);
}
