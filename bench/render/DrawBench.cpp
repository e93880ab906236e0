// Drawing a frame of 5,000 sprites: 200 in view (the rest along a level 2,400 units long) against
// all 5,000 in view, with one sprite in 100 turning every frame (a swinging hazard). Two runs keep
// the same 200 in view, and the same 2 of them turning, and must cost about the same as the first:
// ten times as many sprites turning off screen, and a level ten times as long. "Submit" is our CPU
// work (the turns, which the sprite grid hears, then culling, sorting, vertices, handing batches to
// SDL); "Flush" adds the device's own work.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteGrid.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SpriteSource.h"
#include "engine/render/Window.h"

namespace {

using namespace engine;

struct Layout {
    bool allVisible = false;
    int offScreen = 4800;       // sprites along the level, beyond the view
    int offScreenMovers = 48;   // of them, spread evenly
};

struct Scene {
    Engine engine;
    SpriteSource sprites;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::vector<GameObject*> movers;

    explicit Scene(Layout layout) {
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
        const int inView = layout.allVisible ? 5000 : 200;
        const int offScreen = layout.allVisible ? 0 : layout.offScreen;
        const int moveEvery = layout.offScreenMovers > 0 ? offScreen / layout.offScreenMovers : 0;
        for (int i = 0; i < inView + offScreen; ++i) {
            float x, y;
            bool moves;
            if (i < inView) {
                x = -8.5f + static_cast<float>(i % 50) * 0.34f;
                y = -4.5f + static_cast<float>(i / 50 % 100) * 0.09f;
                moves = i % 100 == 0;
            } else {
                const int k = i - inView;
                x = 20 + static_cast<float>(k) * 0.5f;
                y = -4.5f + static_cast<float>(k % 3);
                moves = moveEvery > 0 && k % moveEvery == 0 && k / moveEvery < layout.offScreenMovers;
            }
            GameObject* o = GameObject::Create("sprite");
            o->transform().SetPosition({x, y});
            auto* r = o->AddComponent<SpriteRenderer>();
            r->SetSprite(regions[static_cast<size_t>(i % 16)]);
            r->sortingOrder = i % 4;
            if (moves) movers.push_back(o);
        }
        engine.Frame(0.02f);
    }
    void Move(int frame) {
        for (GameObject* o : movers) o->transform().SetLocalRotation(static_cast<float>(frame % 360));
    }
};

void Run(benchmark::State& state, Layout layout, bool flush) {
    Scene scene(layout);
    if (!scene.renderer) {
        state.SkipWithError("no renderer");
        return;
    }
    // Reading one pixel waits for the device to finish the frame. Submit runs do it outside the
    // measured time, as every shown frame's present does: else SDL queues frame after frame, and a
    // run grows by gigabytes and pays for growing its queue.
    auto retire = [&] {
        Uint32 px;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(scene.window->renderer(), &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    };
    int frame = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Move(++frame);
        scene.renderer->Render();
        if (flush) retire();
        const auto end = std::chrono::steady_clock::now();
        if (!flush) retire();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["sprites"] = static_cast<double>(SpriteGrid::Instance().size());
    state.counters["sprites_drawn"] = scene.renderer->stats().spritesDrawn;
    state.counters["draw_calls"] = scene.renderer->stats().drawCalls;
    state.counters["movers"] = static_cast<double>(scene.movers.size());
}

constexpr Layout k200Visible{};
constexpr Layout kAllVisible{.allVisible = true};
constexpr Layout k10xMoversOffScreen{.offScreenMovers = 480};
constexpr Layout k10xLevel{.offScreen = 48000};

void BM_Submit_200Visible(benchmark::State& s) { Run(s, k200Visible, false); }
void BM_Submit_AllVisible(benchmark::State& s) { Run(s, kAllVisible, false); }
void BM_Submit_200Visible_10xMoversOffScreen(benchmark::State& s) { Run(s, k10xMoversOffScreen, false); }
void BM_Submit_200Visible_10xLevel(benchmark::State& s) { Run(s, k10xLevel, false); }
void BM_Flush_200Visible(benchmark::State& s) { Run(s, k200Visible, true); }
void BM_Flush_AllVisible(benchmark::State& s) { Run(s, kAllVisible, true); }
BENCHMARK(BM_Submit_200Visible)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit_AllVisible)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit_200Visible_10xMoversOffScreen)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Submit_200Visible_10xLevel)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush_200Visible)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flush_AllVisible)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
