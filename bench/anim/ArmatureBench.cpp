// Cost of the animation phase: 1,000 armatures, each moving, turning and switching its parts.
#include <benchmark/benchmark.h>

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"

using namespace engine;

namespace {

// Targets are paths below the armature's own object, so they must match the names of the objects
// created in the benchmark. The rotation and position tracks end on the values they start with, so
// a repeat shows no jump.
constexpr const char* kRig = R"({
  "version": 1, "kind": "armature",
  "animations": [ { "name": "swing", "duration": 4, "playTimes": 0, "tracks": [
    { "target": "Blade", "property": "rotation", "keys": [ {"time": 0, "value": -60}, {"time": 2, "value": 60}, {"time": 4, "value": -60} ] },
    { "target": "Blade", "property": "position", "keys": [ {"time": 0, "value": [0, 0]}, {"time": 1, "value": [0, 1]}, {"time": 3, "value": [0, -1]}, {"time": 4, "value": [0, 0]} ] },
    { "target": "Blade/Collider", "property": "active", "keys": [ {"time": 0, "value": false}, {"time": 1.65, "value": true}, {"time": 2.1, "value": false} ] } ] } ]
})";

void BM_Animate1000Armatures(benchmark::State& state) {
    Engine engine;
    auto data = AnimationLibrary::Parse(kRig, "rig.json");
    for (int i = 0; i < 1000; ++i) {
        GameObject* root = GameObject::Create("Axe");
        GameObject* blade = GameObject::Create("Blade", root);
        GameObject::Create("Collider", blade);
        auto* a = root->AddComponent<Armature>();
        a->SetData(data);
        a->Play(0);
        // For i = 250 the progress is 0.25, a quarter of the way through. The Play after it sets
        // the armature going again from there.
        a->GotoAndStopByProgress(0, static_cast<float>(i) / 1000);  // spread the phases
        a->Play(0);
    }
    AnimationSystem& system = AnimationSystem::Of(engine);
    // Calls the animation system directly rather than a whole engine frame, so other per-frame
    // work stays out of the figure.
    for (auto _ : state) system.Animate(1.0f / 60);
    // One item is one armature animated once.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Animate1000Armatures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
