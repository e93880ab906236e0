/*
 * Gives a test a whole game that it moves forward frame by frame. The constructor writes the
 * levels and their list to a temp folder, points the global services there, then builds the engine
 * with input and UI events and registers the scenes. The test loads a scene, passes time with Run,
 * and clicks or looks up objects by name. Preferences, audio and the assets folder are
 * process-wide, so only one world may live at a time; the destructor takes these down again.
 */
#pragma once
// A headless engine running the game's real scenes: real preference store and settings in a temp
// folder, headless audio, input, the UI event system, and an assets folder made by the test
// (short levels written as level files, the shipped animation files).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/EventSystem.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/level/LevelFile.h"
#include "game/play/GameController.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/Scenes.h"
#include "tests/engine/platform/TempFolder.h"

using V = MyPlayerPrefs::Variables;

class LevelWorld {
public:
    static constexpr float kFrame = 0.02f;

    // A flat level: the flag at finishX + 0.5, test hazards at the given columns.
    static LevelData ShortLevel(float finishX, int starTime, int reward, int zone, std::vector<float> hazards = {}) {
        LevelData l;
        // The field ends 4 units past finishX: ShortLevel(4, 20, 10, 0) is 8 by 6 with its flag at
        // 4.5. Hazards and flag share row 2.
        l.fieldSize = {finishX + 4, 6};
        l.seed = 3;
        l.ground = "ground_meadow";
        l.background = "sky_meadow";
        l.grass = {"grass_meadow_0"};
        l.starTime = starTime;
        l.reward = reward;
        l.zone = zone;
        for (float x : hazards) {
            ObstacleParams c;
            c.type = TileEditor::TileType::Spikes;
            c.coord = {x, 2};
            c.prefab = "Obstacles/TestHazard";
            l.cells.push_back(c);
        }
        ObstacleParams finish;
        finish.type = TileEditor::TileType::Finish;
        finish.coord = {finishX, 2};
        l.cells.push_back(finish);
        return l;
    }

    explicit LevelWorld(const std::vector<LevelData>& levels) {
        engine::Log::SetStderr(getenv("LEVEL_LOG") != nullptr);
        engine::Platform::SetDataFolder(tmp.path());
        engine::Audio::Init(engine::Audio::Backend::Headless);
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        // The global instance is a bare pointer and this world stays the owner, so the destructor
        // must clear it before it drops the store.
        engine::PlayerPrefs::SetInstance(store.get());
        const auto assets = tmp / "assets";
        std::filesystem::create_directories(assets / "levels");
        // Copies only the files directly inside the folder; without the recursive option,
        // subfolders are left out.
        std::filesystem::copy(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets" / "anim", assets / "anim");
        // Builds the list by hand; two levels give {"version": 1, "levels": ["first", "second"]},
        // with a comma before each name but the first.
        std::string list = R"({"version": 1, "levels": [)";
        for (size_t i = 0; i < levels.size(); ++i) {
            const std::string name = GameScene::LevelFileName(static_cast<int>(i));
            // ASSERT_ macros return from their function and cannot be used in a constructor, so a
            // level that fails to save is reported and the process stopped.
            if (auto error = LevelFile::Save(levels[i], assets / "levels" / name)) {
                ADD_FAILURE() << error->message;
                std::abort();
            }
            list += (i ? ", \"" : "\"") + name + "\"";
        }
        // The unnamed stream closes at the end of this statement, so the list is complete on disk
        // before the game is pointed at it.
        std::ofstream(assets / "levels" / "levels.json") << list << "]}";
        SetAssetsFolder(assets);

        engine = std::make_unique<engine::Engine>();
        input = std::make_unique<engine::Input>(*engine);
        engine->AddSystem(&events);
        // The callback holds this, so the sink has to be removed before the world goes. The text
        // arrives as a view and is stored as a copy; lines logged before this point are not
        // recorded.
        sink = engine::Log::AddSink([this](engine::Log::Level, std::string_view m) { log.emplace_back(m); });
        RegisterScenes();
    }
    // Undoes the setup so that nothing global keeps a pointer into this world. Input and the event
    // system leave before the engine they are attached to, and the preference store outlasts the
    // engine.
    ~LevelWorld() {
        engine::Log::RemoveSink(sink);
        engine->RemoveSystem(&events);
        input.reset();
        engine.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
        engine::Audio::Shutdown();
        SetAssetsFolder("assets");
    }

    // Loads "Game" and runs its first frame.
    GameController* StartGame() {
        engine::SceneManager::LoadScene("Game");
        Run(kFrame);
        // The pointer belongs to this load of the scene; after a reload, read
        // GameController::instance again.
        return GameController::instance;
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient slightly under 15 for 0.3 s still
        // gives 15. Less than half a frame runs nothing.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
    }
    // Clicks the active object of that name through the UI's hit testing; false when nothing took it.
    bool Click(const std::string& name) {
        engine::GameObject* o = engine::GameObject::Find(name);
        return o && events.ClickAt(o) != nullptr;
    }
    bool Active(const std::string& name) { return engine::GameObject::Find(name) != nullptr; }
    std::string SceneName() { return engine::SceneManager::GetActiveScene().name; }
    int LogCount(const std::string& line) const {
        int n = 0;
        // Counts whole-line matches, not lines that contain the text.
        for (const std::string& l : log) n += l == line;
        return n;
    }

    // Declared first and so destroyed last, after the members that may have files open in it.
    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::Input> input;
    engine::ui::EventSystem events;
    std::vector<std::string> log;

private:
    int sink = 0;
};
