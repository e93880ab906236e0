// Analytics::SendEvent as the main thread pays for it: 100,000 events while the writer thread is
// slowed (every line costs it 50 us more), so the queue fills and the oldest events are dropped.
// Reports the mean and the worst single call; the goal is a mean of at most 2 us, never blocking.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <unistd.h>

#include "engine/analytics/AnalyticsService.h"
#include "game/ads/Analytics.h"

namespace {

void BM_SendEventWithASlowWriter(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("inchworm-bench-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    constexpr int kEvents = 100000;
    double worst = 0, total = 0;
    long calls = 0, over100us = 0;
    for (auto _ : state) {
        engine::AnalyticsService::Options options;
        options.writeDelay = std::chrono::microseconds(50);
        auto service = std::make_unique<engine::AnalyticsService>(dir / "analytics.jsonl", options);
        engine::AnalyticsService::SetCurrent(service.get());
        for (int i = 0; i < kEvents; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Analytics::SendEvent("WormDeath", {"LevelNum", i % 30});
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, us);
            over100us += us > 100;
            total += us;
            ++calls;
        }
        state.PauseTiming();
        engine::AnalyticsService::SetCurrent(nullptr);
        service.reset();  // writes what is left of the queue
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["mean_us"] = total / static_cast<double>(calls);
    state.counters["worst_us"] = worst;
    state.counters["calls_over_100us"] = static_cast<double>(over100us);
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_SendEventWithASlowWriter)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
