// Drawing a frame of 5,000 sprites: 200 in view (the rest along a level 2,400 units long) against
// all 5,000 in view, with one sprite in 100 turning every frame (a swinging hazard). Two runs keep
// the same 200 in view, and the same 2 of them turning, and must cost about the same as the first:
// ten times as many sprites turning off screen, and a level ten times as long. Sliding movers bob
// as a mole's body does, posed by a keyframed position track (the game's own path, which declares
// the keys' box as the motion bounds): with ten times as many of them off screen the draw must
// cost the same too. The "Undeclared" run bobs them by setting positions that declare nothing,
// so each one off screen costs the draw a measure: what the declaration saves.
//
// The timed region is the draw alone: the movers move first, timed apart (move_p50_us), and the
// draw pays for whatever the sprite grid left to do about them. "Submit" is our CPU work (culling,
// sorting, vertices, handing batches to SDL); "Flush" adds the device's own work. draw_p50_us is the
// median frame, which a shared machine's preemptions hardly move; compare runs of one invocation
// with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true, so that a change in
// the machine's load falls on every run alike. Instructions per drawn frame, which no load moves:
// bench/render/draw-instructions.sh.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "engine/anim/AnimationSet.h"
#include "engine/anim/PoseBinding.h"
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
    bool slide = false;         // movers bob up and down instead of turning
    bool declared = true;       // sliders: posed by a position track, so within declared bounds
};

struct Scene {
    Engine engine;
    SpriteSource sprites;
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::vector<GameObject*> movers;
    std::map<float, std::unique_ptr<AnimationSet>> bobSets;  // by the body's rest height
    std::vector<std::unique_ptr<PoseBinding>> bobs;  // declared sliders: one armature's binding each
    Layout layout;

    explicit Scene(Layout l) : layout(l) {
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
            GameObject* drawn = o;
            if (moves && layout.slide && layout.declared) {
                // A mole: the sprite on its body, which the track bobs within 0.19 above its rest.
                drawn = GameObject::Create("Body", o);
                drawn->transform().SetLocalPosition({0, kBobFrom - (y - std::floor(y))});
                bobs.push_back(std::make_unique<PoseBinding>());
                bobs.back()->Bind(BobSet(drawn->transform().localPosition().y), *o);
            }
            auto* r = drawn->AddComponent<SpriteRenderer>();
            r->SetSprite(regions[static_cast<size_t>(i % 16)]);
            r->sortingOrder = i % 4;
            if (moves) movers.push_back(drawn);
        }
        engine.Frame(0.02f);
    }
    static constexpr float kBobFrom = 0.5f, kBobSpan = 0.19f;
    // One clip bobbing "Body" up from `rest` by the span over 0.19 s, as a shared armature file would.
    const AnimationSet& BobSet(float rest) {
        auto& set = bobSets[rest];
        if (!set) {
            set = std::make_unique<AnimationSet>();
            AnimationSet::Track track;
            track.target = "Body";
            track.property = AnimationSet::Property::Position;
            track.times = {0, kBobSpan};
            track.values = {{0, rest}, {0, rest + kBobSpan}};
            set->clips.push_back({.name = "bob", .duration = kBobSpan, .playTimes = 0, .tracks = {track}, .events = {}});
            set->names.push_back("bob");
        }
        return *set;
    }
    void Move(int frame) {
        if (layout.slide && layout.declared) {
            const double time = static_cast<double>(frame % 20) * 0.01;
            for (auto& bob : bobs) bob->Apply(0, time, false);
            return;
        }
        if (layout.slide) {
            const float dy = static_cast<float>(frame % 20) * 0.01f;
            for (GameObject* o : movers) {
                Transform& t = o->transform();
                const Vector3 p = t.localPosition();
                t.SetLocalPosition({p.x, std::floor(p.y) + kBobFrom + dy, p.z});
            }
            return;
        }
        for (GameObject* o : movers) o->transform().SetLocalRotation(static_cast<float>(frame % 360));
    }
};

// The timed draw, a function of its own so that a profiler can count only it
// (`valgrind --tool=callgrind --toggle-collect='*TimedDraw*'`).
[[gnu::noinline]] void TimedDraw(Renderer& renderer) { renderer.Render(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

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
    // The first frame files every sprite in the grid, the second each mover by its reach after its
    // first turn: the level's building, not its drawing.
    int frame = 0;
    for (int warm = 0; warm < 2; ++warm) {
        scene.Move(++frame);
        scene.renderer->Render();
        retire();
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> drawUs, moveUs;
    for (auto _ : state) {
        // The turns are the frame's simulation, not its drawing: timed apart, and the draw after
        // them pays for whatever the grid left to do about them.
        const auto moveStart = Clock::now();
        scene.Move(++frame);
        const auto start = Clock::now();
        TimedDraw(*scene.renderer);
        if (flush) retire();
        const auto end = Clock::now();
        if (!flush) retire();
        const double took = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(took);
        drawUs.push_back(took * 1e6);
        moveUs.push_back(std::chrono::duration<double, std::micro>(start - moveStart).count());
    }
    // Medians of the frames: a shared machine's preemptions land in a few frames and move the mean.
    state.counters["draw_p50_us"] = Median(drawUs);
    state.counters["move_p50_us"] = Median(moveUs);
    state.counters["sprites"] = static_cast<double>(SpriteGrid::Instance().size());
    state.counters["sprites_drawn"] = scene.renderer->stats().spritesDrawn;
    state.counters["draw_calls"] = scene.renderer->stats().drawCalls;
    state.counters["movers"] = static_cast<double>(scene.movers.size());
}

constexpr Layout k200Visible{};
constexpr Layout kAllVisible{.allVisible = true};
constexpr Layout k10xMoversOffScreen{.offScreenMovers = 480};
constexpr Layout k10xLevel{.offScreen = 48000};
constexpr Layout kSlide{.slide = true};
constexpr Layout k10xSlide{.offScreenMovers = 480, .slide = true};
constexpr Layout k10xSlideUndeclared{.offScreenMovers = 480, .slide = true, .declared = false};

// Each frame waits for the device outside the timing, so a run's wall time is mostly that wait:
// a short minimum keeps ten repetitions of every run within minutes.
#define DRAW_BENCH(name, layout, flush)                         \
    void name(benchmark::State& s) { Run(s, layout, flush); }   \
    BENCHMARK(name)->UseManualTime()->MinTime(0.03)->Unit(benchmark::kMicrosecond)

DRAW_BENCH(BM_Submit_200Visible, k200Visible, false);
DRAW_BENCH(BM_Submit_AllVisible, kAllVisible, false);
DRAW_BENCH(BM_Submit_200Visible_10xMoversOffScreen, k10xMoversOffScreen, false);
DRAW_BENCH(BM_Submit_200Visible_10xLevel, k10xLevel, false);
DRAW_BENCH(BM_Submit_200Visible_Sliding, kSlide, false);
DRAW_BENCH(BM_Submit_200Visible_10xSlidersOffScreen, k10xSlide, false);
DRAW_BENCH(BM_Submit_200Visible_10xSlidersOffScreen_Undeclared, k10xSlideUndeclared, false);
DRAW_BENCH(BM_Flush_200Visible, k200Visible, true);
DRAW_BENCH(BM_Flush_AllVisible, kAllVisible, true);

}  // namespace

BENCHMARK_MAIN();
