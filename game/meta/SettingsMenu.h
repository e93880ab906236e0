#pragma once
// The settings menu, shown by the MenuManager over the map (its gear button) and over a paused
// level: music and effects on or off (through the players' switches, kept in the store), the
// window's fullscreen, the step key, the best run's ghost and the assist speed (kept in the settings
// file; the assist speed applies from the next level start). Binding the step key waits for
// the next key pressed; Esc cancels the binding, or closes the menu when no binding is waited for.
// Mouse and touch always tap, whatever key is bound.
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/core/IMenu.h"

class SettingsMenu : public VexoTools::Common::IMenu {
public:
    static constexpr const char* kName = "SettingsMenu";

    // Designer-set.
    engine::Ref<engine::ui::Text> lblMusic, lblEffects, lblFullscreen, lblStepKey, lblGhost, lblAssist;

    bool binding() const { return binding_; }

    void OnShow(const std::any& data) override;
    void Update() override;

    void SwitchMusic();
    void SwitchEffects();
    void SwitchFullscreen();
    void BindStepKey();  // the next key pressed becomes the step key
    void SwitchGhost();
    void NextAssistSpeed();  // 100 % (off), 80, 60, 50 and round again
    void Close();

    // The settings file's choices put into effect: the step keys now, fullscreen on `window`'s
    // next opening (the app reads it). Called at start-up.
    static void ApplyStoredKeys();

private:
    void Refresh();

    bool binding_ = false;
};
