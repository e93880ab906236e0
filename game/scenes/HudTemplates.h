#pragma once
// The level's screen furniture as templates, and the small UI building blocks the scenes are
// dressed with. Templates: "Prefabs/Flag" (pole, cloth and trigger, animated from
// <assets>/anim/flag.json), "Hud/WinMenu" (the result panel, animated from
// <assets>/anim/win_menu.json; serves the plain and the star finish) and "Obstacles/TestHazard"
// (a red killing zone for levels made before the real hazards).
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class HudTemplates {
public:
    static constexpr const char* flag = "Prefabs/Flag";
    static constexpr const char* winMenu = "Hud/WinMenu";
    static constexpr const char* testHazard = "Obstacles/TestHazard";

    static constexpr engine::Vector2 kHazardSize{0.5f, 1.0f};  // world units, standing on the ground

    // Registers the templates with the current engine.
    static void Register();

    // ---- UI blocks, in reference units of the 1920 x 1080 canvas
    // A screen-overlay canvas filling the screen.
    static engine::GameObject* Canvas(const std::string& name, int sortingOrder);
    // A rectangle anchored at `anchor` (fractions of the parent), its pivot there too.
    static engine::ui::RectTransform* Rect(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                                       engine::Vector2 position, engine::Vector2 size);
    // A rectangle stretched over its whole parent.
    static engine::ui::RectTransform* Stretch(engine::GameObject* parent, const std::string& name);
    static engine::ui::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text,
                               engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size, int fontSize,
                               engine::Color color = {1, 1, 1, 1});
    static engine::ui::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                                  engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size);
    // A sprite button with an optional icon on it.
    static engine::ui::Button* ButtonWith(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                                      const std::string& icon, engine::Vector2 anchor, engine::Vector2 position,
                                      engine::Vector2 size);

    HudTemplates() = delete;
};
