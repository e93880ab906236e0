/*
 * Swaps the preference store and the scene for a test play and swaps both back afterwards.
 * StartPlay installs a fresh scratch store and loads the play scene; each load of that scene then
 * passes through OnSceneLoaded, which redirects the win menu's buttons and the last death to
 * EndPlay. While `playing_` is set, the current store is the scratch one, so the player's own
 * pointer is kept in `playerStore_`. Level checks run beside this and are polled from Update.
 */
#include "game/scenes/EditorSession.h"

#include <system_error>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/Settings.h"
#include "game/level/LevelFile.h"
#include "game/level/editor/LevelEditor.h"
#include "game/play/GameController.h"
#include "game/play/WinMenu.h"
#include "game/scenes/GameScene.h"

namespace {

// Removes the database with its side files, for example test-play.db, test-play.db-wal,
// test-play.db-shm and test-play.db.lock. A file that does not exist is no error here.
void RemoveStoreFiles(const std::filesystem::path& file) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::filesystem::remove(file.string() + suffix, ignored);
}

std::filesystem::path ScratchFile(const std::filesystem::path& dataFolder) { return dataFolder / "editor" / "test-play.db"; }

}  // namespace

EditorSession* EditorSession::Instance() {
    if (instance) return instance;
    engine::GameObject* g = engine::GameObject::Create("EditorSession");
    engine::DontDestroyOnLoad(g);
    return g->AddComponent<EditorSession>();
}

void EditorSession::Awake() {
    // A second session removes itself before it subscribes, so scene loads are handled once.
    if (instance && instance != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    // The scene event outlives this component. The weak pointer expires together with `alive_`, so
    // a late call never touches a destroyed session.
    std::weak_ptr<bool> alive = alive_;
    engine::SceneManager::sceneLoaded().AddListener([this, alive](engine::Scene& scene) {
        if (!alive.expired()) OnSceneLoaded(scene);
    });
}

void EditorSession::OnDestroy() {
    *alive_ = false;
    RestoreStore();
    if (instance == this) instance = nullptr;
}

void EditorSession::StartPlay(const LevelData& level, bool record) {
    status.clear();
    // Noted only on the way in: during a play the current store is the scratch one, and noting
    // that would lose the player's.
    if (!playing_) playerStore_ = &engine::PlayerPrefs::Instance();
    // Closes the previous scratch store before its files are deleted below.
    scratch_.reset();
    const std::filesystem::path file = ScratchFile(dataFolder);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    RemoveStoreFiles(file);
    try {
        scratch_ = std::make_unique<engine::PlayerPrefs>(file);
    } catch (const std::exception& e) {
        // Playing over the player's own store would spend their lives: no play then.
        engine::Log::Error(std::string("test play: no scratch store: ") + e.what());
        status = std::string("Cannot play: ") + e.what();
        if (playing_) EndPlay();
        return;
    }
    engine::PlayerPrefs::SetInstance(scratch_.get());
    playing_ = true;
    // The play gets its own copy, and the pointer stays set across the reloads that follow a
    // death.
    GameScene::playedLevel = std::make_shared<LevelData>(level);
    if (record) {
        // Asked before the scene loads, so that the coming attempt is the one recorded. Without a
        // recorder the play still starts.
        if (recordNextAttempt) {
            const std::filesystem::path replay = dataFolder / "editor" / "attempt.replay";
            recordNextAttempt(replay.string());
            status = "The attempt was recorded in " + replay.string();
        } else {
            status = "Recording needs the game program; the attempt was not recorded";
        }
    }
    engine::SceneManager::LoadScene(kPlayScene);
}

void EditorSession::RestoreStore() {
    if (!scratch_) return;
    // The player's store goes back in before the scratch store is destroyed, and the files go
    // last, once nothing holds them open. With no scratch store this does nothing, so OnDestroy
    // may call it after EndPlay.
    if (playerStore_) engine::PlayerPrefs::SetInstance(playerStore_);
    scratch_.reset();
    RemoveStoreFiles(ScratchFile(dataFolder));
}

void EditorSession::EndPlay() {
    // An end still waiting from the last death would otherwise cut short a play started within its
    // delay.
    CancelInvoke(&EditorSession::EndPlay);
    playing_ = false;
    GameScene::playedLevel.reset();
    RestoreStore();
    engine::SceneManager::LoadScene(kEditorScene);
}

void EditorSession::OnSceneLoaded(engine::Scene& scene) {
    if (!playing_) return;
    if (scene.name != kPlayScene) {
        // Anything else the level would lead to (the map, the outro) is the editor's place.
        if (scene.name != kEditorScene) EndPlay();
        return;
    }
    GameController* level = GameController::instance;
    if (!level) return;
    auto back = [this] { EndPlay(); };
    if (WinMenu* menu = level->winMenu.get()) {
        // Every load brings a new menu, so the buttons are rewired each time; a button the menu
        // lacks is skipped.
        for (engine::GameObject* b : {menu->btnMenu.get(), menu->btnNext.get(), menu->btnLastNext.get()}) {
            auto* button = b ? b->GetComponent<engine::ui::Button>() : nullptr;
            if (!button) continue;
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener(back);
        }
    }
    // With no life left the game goes to the map after its restart delay; the editor instead.
    std::weak_ptr<bool> alive = alive_;
    engine::Ref<GameController> ref = level;
    level->wormDied.AddListener([this, alive, ref] {
        if (alive.expired() || !ref) return;
        // Reads the scratch store's count: with 1 life left the normal restart goes on, with 0 it
        // is cancelled and the editor returns after 2 seconds.
        if (MyPlayerPrefs::GetValue(MyPlayerPrefs::Variables::Lives, Settings::maxLives) >= 1) return;
        ref->CancelInvoke(&GameController::RestartOnDeath);
        Invoke(&EditorSession::EndPlay, kBackDelay);
    });
}

std::string EditorSession::Check(const LevelData& level) {
    if (!startCheck) return "No checker in this run";
    const std::filesystem::path file = dataFolder / "editor" / "check.json";
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (auto error = LevelFile::Save(level, file)) return "Cannot check: " + error->message;
    std::string error;
    check_ = startCheck(file, error);  // a check still running gives way to the new one
    return check_ ? "Checking: the bot plays the level..." : "Cannot check: " + error;
}

void EditorSession::Update() {
    if (playing_ && engine::Input::GetKeyDown("escape")) EndPlay();
    std::string line;
    if (check_ && check_->Poll(line)) {
        check_.reset();
        // With no editor in the scene, as during a test play, the line waits in `status`.
        if (auto* editor = engine::FindObjectOfType<LevelEditor>()) editor->SetStatus("Check: " + line);
        else status = "Check: " + line;
    }
}
