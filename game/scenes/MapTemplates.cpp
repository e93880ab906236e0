/*
 * Builds the level icon as one object tree and registers its builder under kLevelIcon. Picture,
 * button and LevelIcon share the root, and the button's click goes straight to LevelIcon::Play on
 * that same object.
 */
#include "game/scenes/MapTemplates.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/meta/LevelIcon.h"
#include "game/scenes/HudTemplates.h"

namespace {

constexpr engine::Color kInk{0.2f, 0.16f, 0.1f, 1};

void BuildLevelIcon(engine::GameObject& root) {
    auto* rt = root.AddComponent<engine::ui::RectTransform>();
    rt->SetAnchors({0.5f, 0}, {0.5f, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({180, 186});
    auto* picture = root.AddComponent<engine::ui::Image>();
    // Matches icon->unstarted below, so the picture agrees with the unstarted state before any
    // other is applied.
    picture->SetSprite("level_icon_unstarted");
    auto* button = root.AddComponent<engine::ui::Button>();
    auto* icon = root.AddComponent<LevelIcon>();
    icon->img = picture;
    icon->unstarted = "level_icon_unstarted";
    icon->started = "level_icon_started";
    icon->passed = "level_icon_passed";
    icon->withStar = "level_icon_withstar";
    icon->levelNum = HudTemplates::Label(&root, "LevelNum", "1", {0.5f, 0.5f}, {0, 8}, {160, 90}, 64, kInk);
    engine::ui::Image* badge = HudTemplates::Picture(&root, "ImgTime", "ui_time_badge", {0.5f, 0}, {0, -30}, {200, 64});
    icon->imgTime = badge;
    icon->lblTime = HudTemplates::Label(badge->gameObject(), "LblTime", "--:--", {0.5f, 0.5f}, {24, 0}, {140, 56}, 36);
    // The time text is a child of the badge, so switching the badge alone hides or shows both.
    badge->gameObject()->SetActive(false);
    button->onClick.AddListener(icon, &LevelIcon::Play);
}

}  // namespace

void MapTemplates::Register() { engine::Resources::Register(kLevelIcon, BuildLevelIcon); }
