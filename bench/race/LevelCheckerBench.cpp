// The level checker over every shipped level: each level built headless from the shipped assets
// and played by the bot at full skill to its result, one after another. The time is the total wall
// time for the whole list. `fresh_data:1` is how CI runs it (a new data folder per level, so the
// art cache is built every time); `fresh_data:0` shares one data folder, so only the first level
// pays for the cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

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
    const bool fresh = state.range(0) != 0;
    std::string shared = (fs::temp_directory_path() / "inchworm-bench-XXXXXX").string();
    if (!fresh && !::mkdtemp(shared.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    int finished = 0;
    for (auto _ : state) {
        finished = 0;
        for (int level = 0; level < levels; ++level) {
            inchworm::AppOptions o;
            o.headless = true;
            o.bot = true;
            o.level = level;
            o.assetsDir = assets.string();
            if (!fresh) o.dataDir = shared;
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
    state.counters["per_level_s"] = benchmark::Counter(levels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (!fresh) {
        std::error_code ec;
        fs::remove_all(shared, ec);
    }
}
BENCHMARK(BM_CheckEveryLevel)->ArgName("fresh_data")->Arg(1)->Arg(0)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
