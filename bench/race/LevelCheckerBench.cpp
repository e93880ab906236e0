// The level checker over every shipped level, as CI runs it: each level built headless from the
// shipped assets and played by the bot at full skill to its result, one after another. The time
// is the total wall time for the whole list; `per_level_s` and `levels` let it be scaled.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "engine/core/Log.h"
#include "game/scenes/GameScene.h"

namespace fs = std::filesystem;

namespace {

void BM_CheckEveryLevel(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const fs::path assets = fs::path(INCHWORM_SOURCE_DIR) / "assets";
    const auto list = GameScene::LoadLevels(assets / "levels");
    const int levels = static_cast<int>(list.levels.size());
    int finished = 0;
    for (auto _ : state) {
        finished = 0;
        for (int level = 0; level < levels; ++level) {
            inchworm::AppOptions o;
            o.headless = true;
            o.bot = true;
            o.level = level;
            o.assetsDir = assets.string();
            // The result lines go to stdout; keep them out of the report.
            std::fflush(stdout);
            const int saved = ::dup(STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, STDOUT_FILENO);
            const int code = inchworm::RunApp(o);
            std::fflush(stdout);
            if (saved >= 0) ::dup2(saved, STDOUT_FILENO);
            if (null >= 0) ::close(null);
            if (saved >= 0) ::close(saved);
            finished += code == 0;
        }
    }
    state.counters["levels"] = levels;
    state.counters["finished"] = finished;
}
BENCHMARK(BM_CheckEveryLevel)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
