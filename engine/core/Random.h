#pragma once
// The engine's shared uniform generator (xorshift128). Integer draws exclude the upper bound,
// real draws include both bounds. Seeded at a level's start so that replays repeat exactly.
#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(int32_t seed);
    static int Range(int minInclusive, int maxExclusive);  // min when max <= min
    static float Range(float minInclusive, float maxInclusive);
    static float value();                                  // [0, 1]

    struct State { uint32_t x, y, z, w; };

private:
    static uint32_t Next();
    static State& S();
};

}  // namespace engine
