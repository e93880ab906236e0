// Start-up to the first drawn frame with a warm art cache: video and a hidden window, the engine,
// the game atlas read from its cache (kept packed) and turned into sprites, a camera, some sprites, a canvas
// with a text label, one drawn and finished frame. The first run in a process also pays for
// loading the graphics driver, which a real start pays once.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/AtlasSprites.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/art/GameArt.h"

namespace {

using namespace engine;
using namespace engine::ui;

std::filesystem::path DataDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / "inchworm-bench-startup";
        game::art::GameArt::Load(d);  // warm the cache once, outside the timing
        return d;
    }();
    return dir;
}

void StartOnce() {
    std::unique_ptr<Window> window = Window::Open({.title = "bench", .width = 1280, .height = 720, .hidden = true});
    if (!window) std::abort();
    Engine engine;
    Renderer renderer(*window);
    EventSystem events;
    engine.AddSystem(&events);
    renderer.AddLayer(&events);
    auto loaded = game::art::GameArt::Load(DataDir(), AtlasCache::Pixels::Packed);  // as the game loads it
    SpriteSource::Main().Clear();
    const Atlas::RegionMap names = loaded.atlas.Regions();
    AtlasSprites::Load(std::move(loaded.atlas));
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    int i = 0;
    for (auto it = names.begin(); it != names.end() && i < 100; ++it, ++i) {
        GameObject* o = GameObject::Create(it->first);
        o->transform().SetPosition({static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 5});
        o->AddComponent<SpriteRenderer>()->SetSprite(it->first);
    }
    GameObject* c = GameObject::Create("Canvas");
    c->AddComponent<ui::Canvas>();
    GameObject* l = GameObject::Create("Label", c);
    l->AddComponent<RectTransform>()->SetSizeDelta({800, 200});
    auto* text = l->AddComponent<Text>();
    text->fontSize = 80;
    text->SetText("LEVEL 1");
    engine.Frame(1.0f / 60);
    renderer.Draw();
    Uint32 px;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(window->renderer(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);  // the frame is done
    engine.RemoveSystem(&events);
    SpriteSource::Main().Clear();
}

void BM_StartupFirstInProcess(benchmark::State& state) {
    DataDir();
    for (auto _ : state) StartOnce();
}
void BM_StartupAgain(benchmark::State& state) {
    for (auto _ : state) StartOnce();
}
BENCHMARK(BM_StartupFirstInProcess)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupAgain)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
