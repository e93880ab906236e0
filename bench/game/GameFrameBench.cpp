// One headless frame of the longest shipped level in play, without drawing: the level scene is
// built from the shipped assets, play is started and the worm crawls at the fastest tap rhythm
// (kept alive, so every hazard along the way takes part). The level is rebuilt, untimed, when the
// worm nears the flag. The lives recoverer that the level map starts runs on in every level, as
// in the game. The second case shows a ghost (a best run's pose track) behind the worm:
// it should cost within 2% of the first.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/meta/LivesRecoverer.h"
#include "game/play/GameController.h"
#include "game/play/Ghost.h"
#include "game/play/Worm.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/Scenes.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kTapEvery = 7;  // frames; the worm's cool-down is 6

class LevelInPlay {
public:
    LevelInPlay() {
        engine::Log::SetStderr(false);
        std::string name = (fs::temp_directory_path() / "inchworm-bench-XXXXXX").string();
        if (!mkdtemp(name.data())) std::abort();
        data_ = name;
        engine::Platform::SetDataFolder(data_);
        engine::Audio::Init(engine::Audio::Backend::Headless);
        prefs_ = std::make_unique<engine::PlayerPrefs>(data_ / engine::PlayerPrefs::kFileName);
        engine::PlayerPrefs::SetInstance(prefs_.get());
        SetAssetsFolder(fs::path(INCHWORM_SOURCE_DIR) / "assets");
        engine_ = std::make_unique<engine::Engine>();
        input_ = std::make_unique<engine::Input>(*engine_);
        engine_->AddSystem(&events_);
        RegisterScenes();
        LivesRecoverer::Instance();

        const auto list = GameScene::LoadLevels(AssetsFolder() / "levels");
        for (size_t i = 0; i < list.levels.size(); ++i)
            if (list.levels[i]->fieldSize.x > list.levels[static_cast<size_t>(level_)]->fieldSize.x) level_ = static_cast<int>(i);
        finishX_ = list.levels.empty() ? 0 : list.levels[static_cast<size_t>(level_)]->fieldSize.x - 3;
    }
    ~LevelInPlay() {
        engine_->RemoveSystem(&events_);
        input_.reset();
        engine_.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        prefs_.reset();
        engine::Audio::Shutdown();
        std::error_code ec;
        fs::remove_all(data_, ec);
    }

    void Start(bool ghost = false) {
        MyPlayerPrefs::SetValue(MyPlayerPrefs::Variables::CurrentLevel, level_);
        engine::SceneManager::LoadScene("Game");
        engine_->Frame(kFrame);
        GameController* level = GameController::instance;
        if (!level || !level->worm) std::abort();
        if (ghost) {
            // A run a little faster than the bench's worm: half a step every 6 fixed steps.
            auto track = std::make_shared<GhostTrack>();
            const float startX = level->worm->transform().position().x;
            for (size_t i = 0; i < Ghost::kMaxPoses; ++i)
                track->push_back({startX + 0.5f * static_cast<float>(i / 6), (i / 6) % 2 == 1});
            if (!Ghost::instance) std::abort();
            Ghost::instance->Show(std::move(track));
        }
        level->StartPlaying();
        for (int i = 0; i < 5; ++i) engine_->Frame(kFrame);
        level->worm->immortal = true;
        frame_ = 0;
    }

    void Frame() {
        if (frame_++ % kTapEvery == 0)
            if (Worm* w = GameController::instance->worm.get()) w->Tap();
        engine_->Frame(kFrame);
    }

    bool NearFlag() const {
        Worm* w = GameController::instance ? GameController::instance->worm.get() : nullptr;
        return !w || w->transform().position().x > finishX_;
    }

    int level() const { return level_; }

private:
    fs::path data_;
    std::unique_ptr<engine::PlayerPrefs> prefs_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Input> input_;
    engine::ui::EventSystem events_;
    int level_ = 0;
    float finishX_ = 0;
    int frame_ = 0;
};

void LongestLevelFrame(benchmark::State& state, bool ghost) {
    LevelInPlay play;
    play.Start(ghost);
    for (auto _ : state) {
        play.Frame();
        if (play.NearFlag()) {
            state.PauseTiming();
            play.Start(ghost);
            state.ResumeTiming();
        }
    }
    state.SetLabel("level index " + std::to_string(play.level()) + (ghost ? ", with a ghost" : ""));
}

void BM_LongestLevelFrame(benchmark::State& state) { LongestLevelFrame(state, false); }
void BM_LongestLevelFrameWithGhost(benchmark::State& state) { LongestLevelFrame(state, true); }
BENCHMARK(BM_LongestLevelFrame)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BM_LongestLevelFrameWithGhost)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
