// Draw rates of the level random: a level build makes a few draws per ground column.
#include <benchmark/benchmark.h>

#include <limits>

#include "game/level/VexoRandom.h"

namespace {

// The common draw: a litter chance or a sprite index.
void IntegerDraw(benchmark::State& state) {
    VexoRandom::Init(2024);
    for (auto _ : state) benchmark::DoNotOptimize(VexoRandom::Range(0, 10));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IntegerDraw);

// A range wider than 2^31 - 1 takes two samples.
void FullRangeIntegerDraw(benchmark::State& state) {
    VexoRandom::Init(2024);
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    for (auto _ : state) benchmark::DoNotOptimize(VexoRandom::Range(lo, hi));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FullRangeIntegerDraw);

// The backdrop gap draw.
void FloatDraw(benchmark::State& state) {
    VexoRandom::Init(2024);
    for (auto _ : state) benchmark::DoNotOptimize(VexoRandom::Range(0.5f, 2.5f));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FloatDraw);

void Reseed(benchmark::State& state) {
    int seed = 0;
    for (auto _ : state) VexoRandom::Init(++seed);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Reseed);

}  // namespace

BENCHMARK_MAIN();
