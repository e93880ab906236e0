/*
 * Each button handler changes one setting, in a player, the window or GameSettings, and then calls
 * Refresh, which rebuilds the labels from the current state instead of tracking changes. binding_
 * decides what Update does with a key press: while it is set, the key goes to the binding,
 * otherwise Escape closes the menu. Close also takes the menu off the MenuManager's stack.
 */
#include "game/meta/SettingsMenu.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Window.h"
#include "game/audio/ButtonSound.h"
#include "game/audio/MusicPlayer.h"
#include "game/audio/SFXPlayer.h"
#include "game/core/GameSettings.h"
#include "game/core/MenuManager.h"

namespace {

engine::Window* GameWindow() {
    // Null when no engine is current or it has no window system; callers then fall back on the
    // stored choice.
    return engine::Engine::HasCurrent() ? engine::Engine::Current().FindSystem<engine::Window>() : nullptr;
}

bool StoredFullscreen() { return GameSettings::installed() && GameSettings::Get(GameSettings::fullscreen) == "1"; }

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string KeysText() {
    std::string text;
    // Keys "space" and "w" give "SPACE, W".
    for (const std::string& k : engine::Input::stepKeys()) text += (text.empty() ? "" : ", ") + Upper(k);
    return text;
}

}  // namespace

void SettingsMenu::ApplyStoredKeys() {
    if (GameSettings::installed()) engine::Input::SetStepKeys(GameSettings::ParseKeys(GameSettings::Get(GameSettings::stepKeys)));
}

void SettingsMenu::OnShow(const std::any&) {
    // A binding left waiting when the menu was last hidden must not catch the first key now.
    binding_ = false;
    Refresh();
}

void SettingsMenu::Refresh() {
    if (lblMusic) lblMusic->SetText(std::string("MUSIC: ") + (MusicPlayer::Instance()->isOn ? "ON" : "OFF"));
    if (lblEffects) lblEffects->SetText(std::string("EFFECTS: ") + (SFXPlayer::Instance()->isOn ? "ON" : "OFF"));
    const engine::Window* window = GameWindow();
    // The window's actual state wins over the stored one, which may differ.
    const bool full = window ? window->fullscreen() : StoredFullscreen();
    if (lblFullscreen) lblFullscreen->SetText(std::string("FULLSCREEN: ") + (full ? "ON" : "OFF"));
    if (lblStepKey) lblStepKey->SetText(binding_ ? "PRESS A KEY" : "STEP KEY: " + KeysText());
    if (lblGhost) lblGhost->SetText(std::string("GHOST: ") + (GameSettings::GhostOn() ? "ON" : "OFF"));
    const int speed = GameSettings::AssistPercent();
    if (lblAssist) lblAssist->SetText(speed == 100 ? std::string("ASSIST: OFF") : "ASSIST: SPEED " + std::to_string(speed) + "%");
}

void SettingsMenu::Update() {
    const std::string key = engine::Input::firstKeyDown();
    if (key.empty()) return;
    if (!binding_) {
        if (key == "escape") Close();
        return;
    }
    // Whatever the key, the binding ends here. Escape does not also close the menu, since closing
    // belongs to the branch above.
    binding_ = false;
    // Esc cancels; F11 stays the fullscreen key.
    if (key != "escape" && key != "f11") {
        engine::Input::SetStepKeys({key});
        // The keys are read back from Input, so the file stores what Input holds.
        GameSettings::Set(GameSettings::stepKeys, GameSettings::JoinKeys(engine::Input::stepKeys()));
    }
    Refresh();
}

void SettingsMenu::SwitchMusic() {
    ButtonSound::PlayYes();
    MusicPlayer::Instance()->Switch();
    Refresh();
}

void SettingsMenu::SwitchEffects() {
    // Switched before the click, unlike the other handlers, so the click is requested under the
    // new setting.
    SFXPlayer::Instance()->Switch();
    ButtonSound::PlayYes();
    Refresh();
}

void SettingsMenu::SwitchFullscreen() {
    ButtonSound::PlayYes();
    bool full = !StoredFullscreen();
    if (engine::Window* window = GameWindow()) {
        window->ToggleFullscreen();
        // Read back after the toggle, so the stored value is the state the window ended in.
        full = window->fullscreen();
    }
    GameSettings::Set(GameSettings::fullscreen, full ? "1" : "0");
    Refresh();
}

void SettingsMenu::BindStepKey() {
    ButtonSound::PlayYes();
    binding_ = true;
    Refresh();
}

void SettingsMenu::SwitchGhost() {
    ButtonSound::PlayYes();
    GameSettings::Set(GameSettings::ghost, GameSettings::GhostOn() ? "0" : "1");
    Refresh();
}

void SettingsMenu::NextAssistSpeed() {
    ButtonSound::PlayYes();
    const int speed = GameSettings::AssistPercent();
    const auto& speeds = GameSettings::kAssistSpeeds;
    const auto at = std::find(std::begin(speeds), std::end(speeds), speed);
    // Steps to the next speed in the list and wraps after the last: 80 gives 60, 50 gives 100. The
    // current speed has to be in the list.
    const int next = at + 1 == std::end(speeds) ? speeds[0] : *(at + 1);
    GameSettings::Set(GameSettings::assistSpeed, std::to_string(next));
    Refresh();
}

void SettingsMenu::Close() {
    binding_ = false;
    auto* manager = VexoTools::Common::MenuManager::instance.get();
    // The stack is popped when this menu is on top of it; otherwise it is left alone and the menu
    // is just hidden.
    if (manager && !manager->menuStack.empty() && manager->menuStack.back().get() == this) {
        manager->menuStack.pop_back();
        manager->prevMenu = manager->menuStack.empty() ? nullptr : manager->menuStack.back();
    }
    gameObject()->SetActive(false);
}
