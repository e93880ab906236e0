#pragma once
// Carries the level editor's work across scene loads: the edited level with its undo history,
// the file it saves to and the view, while a test play runs the level in the "Game" scene.
//
// A test play runs over a scratch preference store made fresh at each start, so it never touches
// the player's lives, coins or progress; the player's store is put back when the play ends. A
// death restarts the play as in the game; Esc, the win menu's menu and next buttons, or running
// out of lives return to the editor.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/level/editor/EditorLevel.h"

namespace engine {
class PlayerPrefs;
class Scene;
}  // namespace engine

// A level check running apart from the editor; Poll is true once, with the checker's result line.
class LevelCheckRun {
public:
    virtual ~LevelCheckRun() = default;
    virtual bool Poll(std::string& resultLine) = 0;
};

class EditorSession : public engine::Component {
public:
    static constexpr const char* kEditorScene = "LevelEditor";
    static constexpr const char* kPlayScene = "Game";
    static constexpr float kBackDelay = 2;  // seconds after the last life is lost

    static inline EditorSession* instance = nullptr;
    // The session, made (and kept across scene loads) on first use.
    static EditorSession* Instance();

    // Installed by the program: start saving the next level attempt as a replay.
    static inline std::function<void(const std::string& replayFile)> recordNextAttempt;

    // Installed by the program: start the level checker on a level file; none, with the reason.
    static inline std::function<std::unique_ptr<LevelCheckRun>(const std::filesystem::path& levelFile, std::string& error)>
        startCheck;
    // Saves `level` for the checker and starts it; the result goes to the editor's status line.
    std::string Check(const LevelData& level);

    // The editor's state while it is away.
    std::optional<EditorLevel> doc;
    std::optional<std::filesystem::path> editFile;
    bool opened = false;        // the first editor scene has taken --edit (or the new level)
    engine::Vector3 cameraPosition{5.7f, 3.8f, -10};  // column 0 right of the palette, ground above the inspector
    float cameraSize = 5;
    std::string status;

    // The scratch store lives in <dataFolder>/editor.
    std::filesystem::path dataFolder;

    bool playing() const { return playing_; }
    // Switches to the scratch store and loads the play scene with `level`.
    void StartPlay(const LevelData& level, bool record);
    // Puts the player's store back and loads the editor.
    void EndPlay();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(engine::Scene& scene);
    void RestoreStore();

    bool playing_ = false;
    std::unique_ptr<LevelCheckRun> check_;
    engine::PlayerPrefs* playerStore_ = nullptr;
    std::unique_ptr<engine::PlayerPrefs> scratch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
