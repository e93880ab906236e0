// Start-up cost of the shipped sounds: every effect and music loop synthesised from assets/sfx,
// and one device buffer mixed with many short effects playing at once.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/Mixer.h"

namespace {

const std::filesystem::path kShipped = std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets/sfx";

void BM_SynthesiseShippedSounds(benchmark::State& state) {
    for (auto _ : state) {
        engine::AudioClipLibrary lib;
        lib.LoadSynthFolder(kShipped);
        benchmark::DoNotOptimize(lib.Find("music_zone0"));
    }
}
BENCHMARK(BM_SynthesiseShippedSounds)->Unit(benchmark::kMillisecond);

void BM_MixBuffer(benchmark::State& state) {
    engine::AudioClipLibrary lib;
    lib.LoadSynthFolder(kShipped);
    engine::Mixer mixer;
    const auto names = lib.names();
    for (int i = 0; i < state.range(0); ++i) {
        const engine::VoiceId v = mixer.Create();
        mixer.Play(v, lib.Find(names[static_cast<size_t>(i) % names.size()]), true, 0.5f);
    }
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        mixer.Mix(out.data(), 1024, 44100);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBuffer)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
