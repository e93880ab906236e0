// One judging cycle of the bot: gathering the hazards near its worm, a decision for each and the
// merge, with eight real hazards within reach (two each of axe, spikes, crane and mole) caught
// mid-cycle, at full skill and at error level 0.5 (every random draw then spreads).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/obstacles/Obstacle.h"
#include "game/play/Worm.h"
#include "game/race/WormBot.h"
#include "game/scenes/MoleTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/TrapTemplates.h"
#include "game/scenes/WormTemplates.h"

namespace fs = std::filesystem;

namespace {

// A headless world stopped in the middle of the hazards' cycles. The constructor builds the
// services, the worm, the hazards and the bot, then runs frames; the benchmark never steps the
// world after that, so each cycle judges the same moment.
class EightHazards {
public:
    EightHazards() {
        engine::Log::SetStderr(false);
        std::string name = (fs::temp_directory_path() / "inchworm-bench-XXXXXX").string();
        // mkdtemp writes the real folder name over the X's in place, so the name is only read
        // after this call.
        if (!mkdtemp(name.data())) std::abort();
        data_ = name;
        engine::Platform::SetDataFolder(data_);
        engine::Audio::Init(engine::Audio::Backend::Headless);
        prefs_ = std::make_unique<engine::PlayerPrefs>(data_ / engine::PlayerPrefs::kFileName);
        engine::PlayerPrefs::SetInstance(prefs_.get());
        engine_ = std::make_unique<engine::Engine>();
        SetAssetsFolder(fs::path(INCHWORM_SOURCE_DIR) / "assets");
        TrapTemplates::Register(AssetsFolder());
        MoleTemplates::Register();
        WormTemplates::Register();

        engine::GameObject* w = engine::Instantiate(*engine::Resources::Load(WormTemplates::kWorm));
        w->transform().SetPosition({5, 2, 0});  // behind them all when the bot gathers them
        w->SetActive(true);
        worm = w->GetComponent<Worm>();
        worm->immortal = true;
        const char* kinds[] = {TrapTemplates::kAxe, TrapTemplates::kSpikes, TrapTemplates::kCrane, MoleTemplates::kRegularMole};
        float x = 7.5f;
        for (int copy = 0; copy < 2; ++copy)
            for (const char* kind : kinds) {
                engine::GameObject* g = engine::Instantiate(*engine::Resources::Load(kind));
                g->transform().SetPosition({x, 2, 0});
                g->SetActive(true);
                // The kinds alternate at x = 7.5, 8.4, 9.3 and so on up to 13.8, which puts the
                // two copies of a kind 3.6 apart.
                x += 0.9f;
            }
        bot = w->AddComponent<WormBot>();
        bot->worm = worm;
        engine_->Frame(kFrame);
        for (Obstacle* o : engine::FindObjectsOfType<Obstacle>()) o->Activate();
        engine_->RunFrames(150, kFrame);  // every cycle under way
        // As placed, the outermost hazards are 3.0 to the left and 3.3 to the right of this spot.
        // No frame runs after the move, so the worm is still here when it is judged.
        worm->transform().SetPosition({10.5f, 2, 0});  // within 5 units of each
    }
    ~EightHazards() {
        // The engine goes first, while the preferences and audio are still up. The shared pointer
        // is cleared before the store is freed so that it never dangles, and the folder is removed
        // last, once the store is closed.
        engine_.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        prefs_.reset();
        engine::Audio::Shutdown();
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    static constexpr float kFrame = 1.0f / 60;
    Worm* worm = nullptr;
    WormBot* bot = nullptr;

private:
    fs::path data_;
    std::unique_ptr<engine::PlayerPrefs> prefs_;
    std::unique_ptr<engine::Engine> engine_;
};

void BM_BotCycle(benchmark::State& state) {
    EightHazards world;
    // Benchmark arguments are whole numbers, so the error level comes in times ten: 5 gives 0.5.
    world.bot->stupidity = static_cast<float>(state.range(0)) / 10;
    for (auto _ : state) {
        world.bot->Judge();
        benchmark::DoNotOptimize(world.bot->Merge(world.bot->decisions));
    }
    // Two copies of four kinds make 8. A hazard out of reach, or a list that grew from cycle to
    // cycle, would mean another workload was timed, so the run is reported as an error.
    if (world.bot->decisions.size() != 8) state.SkipWithError("not every hazard was judged");
    state.counters["decisions"] = static_cast<double>(world.bot->decisions.size());
}
BENCHMARK(BM_BotCycle)->Arg(0)->Arg(5)->ArgName("stupidity_x10");

}  // namespace

BENCHMARK_MAIN();
