// One Save() of the preference store as the game does it at a death: a few integers and a text
// changed, then saved. Reports the mean (the benchmark's time) and the worst single save over
// 10,000 saves. Goal: mean <= 0.2 ms, worst <= 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/prefs/PlayerPrefs.h"

namespace {

void BM_PlayerPrefsSave(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "inchworm-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    const std::filesystem::path folder = pattern;
    double worst = 0;
    {
        engine::PlayerPrefs prefs(folder / "prefs.db");
        // A store of a realistic size: per-level entries of 100 levels and their checksums.
        for (int level = 0; level < 100; ++level)
            for (const char* key : {"StoredBestTime", "HashBestTime", "StoredNumDeath", "HashNumDeath"})
                prefs.SetString(key + std::to_string(level), "123456789");
        prefs.Save();

        int i = 0;
        for (auto _ : state) {
            ++i;
            prefs.SetString("StoredLives", std::to_string(i % 30));
            prefs.SetString("HashLives", std::to_string(i * 7919));
            prefs.SetString("StoredTotalDeath", std::to_string(i));
            prefs.SetString("HashTotalDeath", std::to_string(i * 104729));
            prefs.SetString("StoredNumDeath" + std::to_string(i % 100), std::to_string(i));
            prefs.SetInt("DeathSeries", i);
            const auto start = std::chrono::steady_clock::now();
            if (!prefs.Save()) state.SkipWithError("save failed");
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, took);
            state.SetIterationTime(took);
        }
    }
    state.counters["worst_ms"] = worst * 1e3;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace

BENCHMARK(BM_PlayerPrefsSave)->Iterations(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
