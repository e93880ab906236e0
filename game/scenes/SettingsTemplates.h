#pragma once
// The settings menu as the template "Menus/SettingsMenu", shown by the MenuManager over the map and
// over a paused level: music, effects, fullscreen and the step key, and a Back button.
class SettingsTemplates {
public:
    static constexpr const char* kSettingsMenu = "Menus/SettingsMenu";

    static void Register();

    SettingsTemplates() = delete;
};
