#pragma once
// Knuth's subtractive generator with a 55-entry table. Its exact output is part of every level's
// look, so all table arithmetic wraps as 32-bit two's complement on every platform.
#include <array>
#include <cstdint>

class SubtractiveRandom {
public:
    static constexpr std::int32_t M = 2147483647;

    explicit SubtractiveRandom(std::int32_t seed);

    // Next raw sample, 0 to M - 1.
    std::int32_t Sample();
    // Next sample scaled to [0, 1).
    double Fraction();
    // Integer in [lo, hi), lo <= hi; lo itself when they are equal (one sample is still consumed).
    std::int32_t Range(std::int32_t lo, std::int32_t hi);

private:
    std::array<std::int32_t, 56> table_{};  // entry 0 unused
    int inext_ = 0;
    int inextp_ = 21;
};
