/*
 * Builds the settings menu from code and registers it as a template. A full-size shade carries the
 * SettingsMenu component, and a centred panel on it holds the title, six setting rows and the back
 * button. Each row binds its click to a SettingsMenu method and returns its label, which is stored
 * in the menu so that it can write the current value there.
 */
#include "game/scenes/SettingsTemplates.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "game/meta/SettingsMenu.h"
#include "game/scenes/HudTemplates.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};

// A wide button carrying its own label; the menu keeps the label up to date.
engine::ui::Text* Row(GameObject* panel, const std::string& name, const char* sprite, float y, SettingsMenu* menu,
                      void (SettingsMenu::*action)()) {
    // Rows are 100 high and the callers place them 115 apart, which leaves a gap of 15.
    engine::ui::Button* button = H::ButtonWith(panel, name, sprite, "", kCenter, {0, y}, {640, 100});
    button->onClick.AddListener(menu, action);
    // Drops the three letters "Btn", so "BtnMusic" gets the label "LblMusic". A name shorter than
    // three characters would make substr throw. The text starts empty because the menu fills it
    // in.
    return H::Label(button->gameObject(), "Lbl" + name.substr(3), "", kCenter, {0, 2}, {600, 80}, 42);
}

void BuildSettingsMenu(GameObject& root) {
    auto* rt = root.AddComponent<engine::ui::RectTransform>();
    // Anchors in opposite corners with a zero size delta make the root exactly as large as its
    // parent.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    auto* shade = root.AddComponent<engine::ui::Image>();  // also keeps clicks from what lies behind
    shade->color = {0, 0, 0, 0.55f};
    // Created before the rows, since each of them needs the pointer for its click handler.
    auto* menu = root.AddComponent<SettingsMenu>();
    menu->menuName = SettingsMenu::kName;

    GameObject* panel = H::Picture(&root, "SettingsPanel", "ui_panel", kCenter, {0, 0}, {820, 1020})->gameObject();
    H::Label(panel, "LblSettingsTitle", "SETTINGS", {0.5f, 1}, {0, -60}, {700, 90}, 64, kInk);
    menu->lblMusic = Row(panel, "BtnMusic", "ui_button_blue", 310, menu, &SettingsMenu::SwitchMusic);
    menu->lblEffects = Row(panel, "BtnEffects", "ui_button_blue", 195, menu, &SettingsMenu::SwitchEffects);
    menu->lblFullscreen = Row(panel, "BtnFullscreen", "ui_button_purple", 80, menu, &SettingsMenu::SwitchFullscreen);
    menu->lblStepKey = Row(panel, "BtnStepKey", "ui_button_orange", -35, menu, &SettingsMenu::BindStepKey);
    menu->lblGhost = Row(panel, "BtnGhost", "ui_button_green", -150, menu, &SettingsMenu::SwitchGhost);
    menu->lblAssist = Row(panel, "BtnAssist", "ui_button_green", -265, menu, &SettingsMenu::NextAssistSpeed);
    engine::ui::Button* back = H::ButtonWith(panel, "BtnSettingsBack", "ui_button_green", "", {0.5f, 0}, {0, 40}, {300, 110});
    back->onClick.AddListener(menu, &SettingsMenu::Close);
    H::Label(back->gameObject(), "LblSettingsBack", "BACK", kCenter, {0, 2}, {260, 80}, 48);
}

}  // namespace

void SettingsTemplates::Register() { engine::Resources::Register(kSettingsMenu, BuildSettingsMenu); }
