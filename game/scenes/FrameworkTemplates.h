#pragma once
// The framework's designer-made menus in the resource folder "Menus": "Menus/AlertWindow" (a dimmed
// screen with a panel, a message and the refuse and accept buttons) and "Menus/LoadingMenu" (a
// dimmed screen with a panel holding the spinner and a progress bar). Sprites are looked up by name
// when a template is first built, so the game atlas should be loaded before the first menu manager
// starts.
namespace game::scenes {

class FrameworkTemplates {
public:
    static constexpr const char* kAlertWindow = "Menus/AlertWindow";
    static constexpr const char* kLoadingMenu = "Menus/LoadingMenu";

    // Registers both templates with the current engine's resources.
    static void Register();
};

}  // namespace game::scenes
