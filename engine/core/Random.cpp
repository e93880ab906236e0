/*
 * Draws numbers from one state shared by all callers, so each draw moves the sequence on for
 * everyone.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
Random::State Seeded(uint32_t x) {
    Random::State s{};
    s.x = x;
    // The added 1 keeps the state from being all zero, which xorshift could not leave: seed 0
    // gives y = 1.
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
}
}  // namespace

Random::State& Random::S() {
    static State s = Seeded(1);
    return s;
}

void Random::InitState(int32_t seed) {
    S() = Seeded(static_cast<uint32_t>(seed));
}

uint32_t Random::Next() {
    State& s = S();
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        // An empty range still uses up a draw, so the sequence advances equally whatever the
        // bounds.
        Next();
        return minInclusive;
    }
    // Widened first, since the span of two ints can exceed an int.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

float Random::value() { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

float Random::Range(float minInclusive, float maxInclusive) {
    float t = value();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

}  // namespace engine
