/*
 * Serves two kinds of random values: draws from one shared generator, where each call changes what
 * later calls return, and hashes of coordinates, which depend only on their arguments and, in
 * Range2D, on seed. The generator is created on the first draw unless Init has done so.
 */
#include "game/level/VexoRandom.h"

#include <optional>

#include "game/level/SubtractiveRandom.h"

namespace {

std::optional<SubtractiveRandom> generator;

// The generator, created from the stored seed on first use.
SubtractiveRandom& Generator() {
    // The seed is read once, at creation; assigning it later changes the Range2D hashes but not a
    // sequence already running.
    if (!generator) generator.emplace(VexoRandom::seed);
    return *generator;
}

std::uint32_t WrapMul(std::int32_t a, std::int32_t b) {
    // Multiplied unsigned because a signed product could overflow, which C++ leaves undefined.
    return static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b);
}

}  // namespace

void VexoRandom::Init(std::int32_t newSeed) {
    seed = newSeed;
    generator.emplace(newSeed);
}

std::int32_t VexoRandom::Range(std::int32_t min, std::int32_t max) {
    return min <= max ? Generator().Range(min, max) : Generator().Range(max, min);
}

float VexoRandom::Range(float min, float max) {
    SubtractiveRandom& source = Generator();
    if (min > max) {
        // Swapped by arithmetic, not by exchange: the rounding of these steps shows in the result.
        const float t = min + max;
        // With min 5 and max 2, t is 7, max becomes 5 and min becomes 2.
        max = t - max;
        min = t - max;
    }
    const float f = static_cast<float>(source.Fraction());
    const float span = max - min;
    const float scaled = span * f;
    return min + scaled;
}

std::uint32_t VexoRandom::Rnd(std::int32_t x, std::int32_t y, std::int32_t z) {
    return WrapMul(x, p1) ^ WrapMul(y, p2) ^ WrapMul(z, p3);
}

float VexoRandom::Rndf(std::int32_t x, std::int32_t y, std::int32_t z) {
    const auto h = static_cast<std::int32_t>(Rnd(x, y, z));
    constexpr float twoToMinus31 = 1.0f / 2147483648.0f;
    // Read as signed, the hash scales to -1 to 1 and then to 0 to 1; a hash of 0 gives 0.5.
    // Rounding to float lets the largest hashes reach 1 exactly.
    const float scaled = static_cast<float>(h) * twoToMinus31;
    return (scaled + 1.0f) * 0.5f;
}

std::int32_t VexoRandom::Range2D(std::int32_t min, std::int32_t max, std::int32_t x, std::int32_t y) {
    // The difference wraps to 32 bits; its magnitude is taken unsigned so that 2^31 stays representable.
    const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min));
    const std::uint32_t magnitude =
        diff < 0 ? 0u - static_cast<std::uint32_t>(diff) : static_cast<std::uint32_t>(diff);
    if (magnitude == 0) return min;
    const std::uint32_t h = Rnd(x, y, seed);
    // With bounds 3 and 8, a hash of 17 gives 17 mod 5 = 2, so the result is 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(min) + h % magnitude);
}

float VexoRandom::Range2D(float min, float max, std::int32_t x, std::int32_t y) {
    const float span = max - min;
    const float scaled = span * Rndf(x, y, seed);
    return scaled + min;
}
