// Frame cost of the component core: many trivial updates, many routines waiting a frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"

namespace {

// The update does next to nothing, so the time measured is mostly the engine's cost of reaching
// each component.
struct Tick : engine::Component {
    int n = 0;
    void Update() override { ++n; }
};

void BM_FrameWithActiveObjects(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine::GameObject::Create("o")->AddComponent<Tick>();
    // One frame runs untimed, keeping work done only in the objects' first frame out of the
    // figure.
    engine.Frame(1 / 60.f);
    for (auto _ : state) engine.Frame(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithActiveObjects)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct Waiter : engine::Component {
    long resumes = 0;
    // Never returns, so the number of waiting routines stays the same through the whole run.
    engine::Routine Loop() {
        for (;;) {
            co_await engine::NextFrame();
            ++resumes;
        }
    }
};

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* w = engine::GameObject::Create("w")->AddComponent<Waiter>();
        // Calling Loop only makes the routine; StartCoroutine hands it to the component to be run.
        w->StartCoroutine(w->Loop());
    }
    engine.Frame(1 / 60.f);
    for (auto _ : state) engine.Frame(1 / 60.f);
    // One item is one routine over one frame: 10,000 items per iteration with the argument below.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A frame of a scene with nothing that updates: the fixed cost of the loop itself.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine engine;
    // Bare objects with no component added here, so whatever a frame costs per object still
    // counts.
    for (int i = 0; i < 3000; ++i) engine::GameObject::Create("static");
    for (auto _ : state) engine.Frame(1 / 50.f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
