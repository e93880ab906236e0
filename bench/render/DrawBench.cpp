// Drawing a frame of 5,000 sprites: 200 in view (the rest along a long level) against all 5,000 in
// view, with one sprite in 100 turning every frame; and 200 in view with ten times as many turning
// off screen (one in 10), which must cost about the same. "Submit" is our CPU work (culling,
// sorting, vertices, handing batches to SDL); "Flush" adds the device's own work.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Window.h"

namespace {

using namespace engine;

struct Scene {
    Engine engine;
    SpriteSource sprites;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::vector<GameObject*> movers;

    Scene(bool allVisible, int moveEvery) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = Window::Open({.title = "bench", .width = 1280, .height = 720, .hidden = true});
        if (!window) return;
        renderer = std::make_unique<Renderer>(*window);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->orthographicSize = 5;  // 17.8 x 10 units in view
        // One atlas page of 16 sprites, like the game's.
        std::vector<uint8_t> rgba(256 * 256 * 4, 200);
        auto page = sprites.AddTexture(256, 256, std::move(rgba));
        std::vector<std::shared_ptr<const Sprite>> regions;
        for (int i = 0; i < 16; ++i) {
            Sprite s;
            s.name = std::string("s").append(std::to_string(i));
            s.texture = page;
            s.rect = {static_cast<float>(i % 4 * 64), static_cast<float>(i / 4 * 64), 64, 64};
            s.pivot = {32, 32};
            s.pixelsPerUnit = 100;
            regions.push_back(sprites.Add(std::move(s)));
        }
        for (int i = 0; i < 5000; ++i) {
            float x, y;
            if (allVisible || i < 200) {
                x = -8.5f + static_cast<float>(i % 50) * 0.34f;
                y = -4.5f + static_cast<float>(i / 50 % 100) * 0.09f;
            } else {
                x = 20 + static_cast<float>(i) * 0.5f;  // a level 2,500 units long
                y = -4.5f + static_cast<float>(i % 3);
            }
            GameObject* o = GameObject::Create("sprite");
            o->transform().SetPosition({x, y});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->SetSprite(regions[static_cast<size_t>(i % 16)]);
            r->sortingOrder = i % 4;
            if (i % moveEvery == 0) movers.push_back(o);  // swinging hazards
        }
        engine.Frame(0.02f);
    }
    void Move(int frame) {
        for (GameObject* o : movers) o->transform().SetLocalRotation(static_cast<float>(frame % 360));
    }
};

void Run(benchmark::State& state, bool allVisible, bool flush, int moveEvery = 100) {
    Scene scene(allVisible, moveEvery);
    if (!scene.renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        scene.Move(++frame);
        scene.renderer->Render();
        if (flush) {
            Uint32 px;
            const SDL_Rect one{0, 0, 1, 1};
            SDL_RenderReadPixels(scene.window->renderer(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
        }
    }
    state.counters["sprites_drawn"] = scene.renderer->stats().spritesDrawn;
    state.counters["draw_calls"] = scene.renderer->stats().drawCalls;
    state.counters["movers"] = static_cast<double>(scene.movers.size());
}

void BM_Submit_200Visible(benchmark::State& s) { Run(s, false, false); }
void BM_Submit_AllVisible(benchmark::State& s) { Run(s, true, false); }
void BM_Submit_200Visible_10xMoversOffScreen(benchmark::State& s) { Run(s, false, false, 10); }
void BM_Flush_200Visible(benchmark::State& s) { Run(s, false, true); }
void BM_Flush_AllVisible(benchmark::State& s) { Run(s, true, true); }
BENCHMARK(BM_Submit_200Visible)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit_AllVisible)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit_200Visible_10xMoversOffScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush_200Visible)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush_AllVisible)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
