#pragma once
// The one seeded random source behind every level-building choice. Its state is global and lives for
// the whole run, across scene loads: a builder that draws without `Init` continues the sequence left
// by the last level built, or starts from seed 1. Identical seeds give identical levels on every device.
#include <cstdint>

class VexoRandom {
public:
    // Last seed given to `Init` (1 until then); also keys the grid hashes `Range2D`.
    static inline std::int32_t seed = 1;
    // Hash multipliers of the three coordinates.
    static constexpr std::int32_t p1 = 73856093;
    static constexpr std::int32_t p2 = 19349663;
    static constexpr std::int32_t p3 = 83492791;

    // Stores `seed` and restarts the sequence from it.
    static void Init(std::int32_t seed);
    // Integer from the smaller bound (inclusive) to the larger (exclusive); one sample.
    static std::int32_t Range(std::int32_t min, std::int32_t max);
    // Real between the bounds, single precision; one sample.
    static float Range(float min, float max);

    // Coordinate hashes; they draw nothing and leave the sequence alone.
    static std::uint32_t Rnd(std::int32_t x, std::int32_t y, std::int32_t z);
    // The hash scaled to [0, 1].
    static float Rndf(std::int32_t x, std::int32_t y, std::int32_t z);
    // Hash-based value for a grid cell, keyed by `seed`: `min` + (hash mod |`max` - `min`|).
    // Equal bounds give `min`.
    static std::int32_t Range2D(std::int32_t min, std::int32_t max, std::int32_t x, std::int32_t y);
    static float Range2D(float min, float max, std::int32_t x, std::int32_t y);

    VexoRandom() = delete;
};
