// One headless race frame with both worms moving and both bots deciding (the opponent and a bot
// at full skill on the player's worm), over the shipped race scene, blocks and art; and building a
// race track of four blocks. Goals: a frame <= 25 us, a Spawn <= 5 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/atlas/AtlasBuilder.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/AtlasSprites.h"
#include "game/art/GameArt.h"
#include "game/level/ObstacleSpawner.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/RaceBot.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/Scenes.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;

// The game's pictures once per process; the race scene's spawner needs its ground and grass.
void LoadArt() {
    static bool loaded = false;
    if (loaded) return;
    engine::AtlasBuilder builder;
    game::art::GameArt::Paint(builder);
    engine::AtlasSprites::Load(builder.Build());
    loaded = true;
}

struct RaceRun {
    RaceRun() {
        engine::Log::SetStderr(false);
        dir = fs::temp_directory_path() / ("inchworm-race-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        engine::Platform::SetDataFolder(dir);
        engine::Audio::Init(engine::Audio::Backend::Headless);
        prefs = std::make_unique<engine::PlayerPrefs>(dir / "prefs.db");
        engine::PlayerPrefs::SetInstance(prefs.get());
        SetAssetsFolder(fs::path(INCHWORM_SOURCE_DIR) / "assets");
        LoadArt();
        e = std::make_unique<engine::Engine>();
        RegisterScenes();
    }
    ~RaceRun() {
        e.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        prefs.reset();
        engine::Audio::Shutdown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A new race, run until both worms are released.
    MultiplayerLevel* Restart(int seed) {
        prefs->SetInt("Lives", 30);
        engine::Random::InitState(seed);
        engine::SceneManager::LoadScene("MultiplayerLevel");
        e->Frame(kFrame);
        RaceBot::Attach();
        MultiplayerLevel* race = engine::FindObjectOfType<MultiplayerLevel>();
        for (int i = 0; i < 1200 && race && !race->started(); ++i) e->Frame(kFrame);
        return race;
    }
    fs::path dir;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::Engine> e;
};

void BM_RaceFrame(benchmark::State& state) {
    RaceRun run;
    int seed = 1;
    MultiplayerLevel* race = run.Restart(seed);
    if (!race || !race->started()) {
        state.SkipWithError("the race did not start");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        run.e->Frame(kFrame);
        // A finished race has a worm standing still: a new one keeps both moving.
        if (++frames >= 900 || race->isFinished()) {
            state.PauseTiming();
            race = run.Restart(++seed);
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond);

void BM_Spawn4Blocks(benchmark::State& state) {
    RaceRun run;
    run.Restart(1);
    ObstacleSpawner* spawner = engine::FindObjectOfType<ObstacleSpawner>();
    if (!spawner || spawner->prefabs.empty()) {
        state.SkipWithError("no spawner with race blocks");
        return;
    }
    spawner->blocks = 4;
    int seed = 1;
    for (auto _ : state) {
        engine::Random::InitState(++seed);
        spawner->Spawn();
    }
    state.counters["length"] = spawner->finish();
}
BENCHMARK(BM_Spawn4Blocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
