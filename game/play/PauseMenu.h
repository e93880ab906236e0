#pragma once
// The pause panel of a level in play. Esc, the HUD's pause button or the window losing the focus
// pause the level as a phone pauses an app: the time scale and the audio pause are saved, game time
// and sound stop, the worm takes no taps; Resume (or Esc again) restores all three as they were.
// Restart and Map leave the level as if it had never started: no life is spent, the attempt is no
// death, and the boosters bought for it are refunded (GameController::LeaveAttempt). Pausing is
// possible only while the level is in play (not in the start menu, after a death or at the flag).
// Once an attempt has ended, the panel also offers to watch it again or to save it.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class GameController;

class PauseMenu : public engine::Component {
public:
    // Designer-set.
    engine::Ref<GameController> gameController;
    engine::Ref<engine::GameObject> panel;      // the panel with Resume, Restart, Map and Settings
    engine::Ref<engine::GameObject> btnPause;   // the HUD's pause button, shown while in play
    engine::Ref<engine::GameObject> replayButtons;  // Watch last attempt and Save replay, once one ended
    engine::Ref<engine::ui::Text> lblSaveReplay;

    bool paused() const { return paused_; }

    void Update() override;
    void OnDestroy() override;

    void Pause();
    void Resume();
    void Restart();
    void Map();
    void OpenSettings();  // the settings menu over the paused level
    // The last attempt that ended, played back: this one is left as Restart leaves it.
    void WatchLast();
    void SaveReplay();  // the last attempt that ended, written to the replays folder

private:
    bool CanPause() const;
    void Restore();

    bool paused_ = false;
    float savedTimeScale_ = 1;
    bool savedAudioPause_ = false;
    bool savedDisableControl_ = false;
};
