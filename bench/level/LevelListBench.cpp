// Reading the shipped level list, which every build of a level scene does: parsing each file
// (what a first read costs) against reading the list again with unchanged files, which compares
// their bytes with the ones already parsed. Goal: a read again costs a small fraction of a parse.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "game/level/LevelFile.h"
#include "game/scenes/GameScene.h"

namespace fs = std::filesystem;

namespace {

const fs::path kLevels = fs::path(INCHWORM_SOURCE_DIR) / "assets" / "levels";

void BM_ParseShippedLevelFiles(benchmark::State& state) {
    const size_t count = GameScene::LoadLevels(kLevels).levels.size();
    for (auto _ : state)
        for (size_t i = 0; i < count; ++i)
            benchmark::DoNotOptimize(LevelFile::Load(kLevels / GameScene::LevelFileName(static_cast<int>(i))));
    state.counters["levels"] = static_cast<double>(count);
}

void BM_ReadShippedLevelsAgain(benchmark::State& state) {
    benchmark::DoNotOptimize(GameScene::LoadLevels(kLevels));
    for (auto _ : state) benchmark::DoNotOptimize(GameScene::LoadLevels(kLevels));
}

BENCHMARK(BM_ParseShippedLevelFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadShippedLevelsAgain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
