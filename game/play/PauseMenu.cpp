/*
 * Freezes a running level by overriding time scale, audio pause and worm control, and puts the
 * saved values back through Restore. Each way out of the pause passes through Restore, and the
 * ones that leave the attempt call it before LeaveAttempt, so the controller never acts on a
 * stopped clock. The panel's actions do nothing unless paused_ is set.
 */
#include "game/play/PauseMenu.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/audio/ButtonSound.h"
#include "game/core/MenuManager.h"
#include "game/play/AttemptReplays.h"
#include "game/play/GameController.h"
#include "game/play/Worm.h"

bool PauseMenu::CanPause() const {
    const GameController* c = gameController.get();
    return c && c->InPlay();
}

void PauseMenu::Update() {
    if (btnPause) btnPause->SetActive(paused_ || CanPause());
    if (paused_) {
        // Esc closes the settings menu first (it handles its own key), then the pause.
        auto* menus = VexoTools::Common::MenuManager::instance.get();
        // A null or hidden menu left on top of the stack doesn't count as open, so Esc still
        // resumes.
        const bool menuOpen = menus && !menus->menuStack.empty() && menus->menuStack.back() &&
                              menus->menuStack.back()->gameObject()->activeInHierarchy();
        if (!menuOpen && engine::Input::GetKeyDown("escape")) Resume();
        // Without this return, the Esc press that just resumed would still read as down below and
        // pause again in the same frame.
        return;
    }
    if (CanPause() && (engine::Input::GetKeyDown("escape") || engine::Input::focusLost())) Pause();
}

void PauseMenu::OnDestroy() {
    // A scene change while paused must not leave the next scene stopped.
    if (paused_) Restore();
}

void PauseMenu::Pause() {
    // A second Pause would save the stopped scale 0, and Resume would then leave the level frozen.
    if (paused_ || !CanPause()) return;
    paused_ = true;
    // Saved rather than assumed to be 1: a run slowed to 0.8 comes back at 0.8.
    savedTimeScale_ = engine::Time::timeScale();
    savedAudioPause_ = engine::AudioListener::pause();
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPause(true);
    if (Worm* worm = gameController->worm.get()) {
        savedDisableControl_ = worm->disableControl;
        worm->disableControl = true;
    }
    if (panel) panel->SetActive(true);
    if (replayButtons) replayButtons->SetActive(AttemptReplays::HasLast());
    if (lblSaveReplay) lblSaveReplay->SetText("SAVE REPLAY");
}

void PauseMenu::Restore() {
    // Cleared so that a later OnDestroy doesn't restore again over values set since.
    paused_ = false;
    engine::Time::SetTimeScale(savedTimeScale_);
    engine::AudioListener::SetPause(savedAudioPause_);
    if (GameController* c = gameController.get())
        if (Worm* worm = c->worm.get()) worm->disableControl = savedDisableControl_;
    if (panel) panel->SetActive(false);
}

void PauseMenu::Resume() {
    if (!paused_) return;
    ButtonSound::PlayYes();
    Restore();
}

void PauseMenu::Restart() {
    if (!paused_) return;
    Restore();
    if (GameController* c = gameController.get()) c->LeaveAttempt(GameController::Leave::Restart);
}

void PauseMenu::Map() {
    if (!paused_) return;
    Restore();
    if (GameController* c = gameController.get()) c->LeaveAttempt(GameController::Leave::Map);
}

void PauseMenu::OpenSettings() {
    if (!paused_) return;
    ButtonSound::PlayYes();
    // The level stays paused underneath, and Update leaves Esc to this menu while it is open.
    VexoTools::Common::MenuManager::Instance()->ShowMenu("SettingsMenu", false, {}, false, true);
}

void PauseMenu::WatchLast() {
    // Everything is checked before the attempt is given up, so a missing recording or hook leaves
    // the pause as it was.
    if (!paused_ || !AttemptReplays::HasLast() || !AttemptReplays::watchLast) return;
    ButtonSound::PlayYes();
    Restore();
    // Left as from Restart (no life spent, boosters refunded) before the play-back takes the scene.
    if (GameController* c = gameController.get()) c->LeaveAttempt(GameController::Leave::Restart);
    AttemptReplays::watchLast();
}

void PauseMenu::SaveReplay() {
    if (!paused_) return;
    ButtonSound::PlayYes();
    // An unset hook and an empty returned name both end as NOT SAVED; the next Pause resets the
    // label.
    const std::string name = AttemptReplays::saveLast ? AttemptReplays::saveLast() : std::string{};
    if (lblSaveReplay) lblSaveReplay->SetText(name.empty() ? "NOT SAVED" : "SAVED");
}
