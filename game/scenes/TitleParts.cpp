/*
 * Provides the shared pieces of the title and story screens in two kinds. TitleBackdrop draws its
 * scenery as canvas images, while MeadowWorld lays out sprites in world space for a moving camera.
 * MoleFigure, BlackOverlay and SkipButton add single pieces and return the component that the
 * caller goes on to animate or bind.
 */
#include "game/scenes/TitleParts.h"

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/art/Skins.h"
#include "game/scenes/HudTemplates.h"

namespace game::scenes {

engine::GameObject* TitleBackdrop(int sortingOrder) {
    using H = HudTemplates;
    auto* camera = engine::GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();

    engine::GameObject* canvas = H::Canvas("Canvas", sortingOrder);
    engine::ui::Image* sky = H::Stretch(canvas, "Sky")->gameObject()->AddComponent<engine::ui::Image>();
    sky->SetSprite("sky_meadow");
    engine::ui::Image* hills = H::Picture(canvas, "Hills", "hills_meadow", {0.5f, 0}, {0, 100}, {2400, 528});
    engine::ui::RectTransform* ground = H::Rect(canvas, "Ground", {0.5f, 0}, {0, 0}, {0, 110});
    // Replaces the point anchor with the whole bottom edge; with a width of 0 in the size, the
    // strip is as wide as the canvas and 110 high.
    ground->SetAnchorMin({0, 0});
    ground->SetAnchorMax({1, 0});
    engine::ui::Image* grass = ground->gameObject()->AddComponent<engine::ui::Image>();
    grass->color = {0.44f, 0.78f, 0.33f, 1};
    // Scenery must not take clicks meant for the buttons a caller adds to this canvas.
    for (engine::ui::Image* i : {sky, hills, grass}) i->raycastTarget = false;

    H::Picture(canvas, "TitleBanner", "ui_title_banner", {0.5f, 1}, {0, -230}, {1100, 260})->raycastTarget = false;
    H::Label(canvas, "LblTitle", "INCHWORM", {0.5f, 1}, {0, -252}, {900, 160}, 130, {1, 0.99f, 0.95f, 1});
    H::Picture(canvas, "TitleWorm", game::art::Skins::List().front().bent, {0.5f, 0}, {-620, 170}, {260, 190})->raycastTarget = false;
    return canvas;
}

}  // namespace game::scenes

#include <cmath>
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "game/level/BGFitter.h"
#include "game/scenes/LevelTemplates.h"
#include "game/scenes/TemplateParts.h"

namespace game::scenes {

// Lays out the meadow for a camera that travels from x0 to x1 and returns that camera, placed at
// x0. With y and orthographic size both 5, the view's lower edge is at 0, the bottom of the
// ground.
engine::Camera* MeadowWorld(float x0, float x1) {
    auto* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = 5;
    cameraObject->transform().SetPosition({x0, 5, -10});
    LevelTemplates::Dress(*camera, 0);
    // Dress is called for zone 0; the sky is then swapped for the meadow one if a fitter with a
    // sprite is found.
    if (auto* fitter = cameraObject->GetComponentInChildren<BGFitter>())
        if (auto* sky = fitter->GetComponent<engine::SpriteRenderer>()) sky->SetSprite("sky_meadow");

    engine::GameObject* world = engine::GameObject::Create("World");
    // Rounding down keeps the tiles on whole units, and 12 extra units on both sides cover the
    // view beyond the camera's path. For x0 = 0 and x1 = 24 the columns run from -12 to 36.
    for (float x = std::floor(x0) - 12; x <= x1 + 12; x += 1) {
        for (float y : {0.5f, 1.5f}) Picture(*world, "Ground", "ground_meadow", 0, {x, y});
        Picture(*world, "Grass", "grass_meadow_0", 6, {x, 2.1f});
    }
    // The same range in steps of 10: for 0 and 24, hills stand at -12, -2, 8, 18 and 28, with
    // trees 4 to the right of each.
    for (float x = std::floor(x0) - 12; x <= x1 + 12; x += 10) {
        Picture(*world, "Hills", "hills_meadow", -20, {x, 2});
        Picture(*world, "Trees", "trees_meadow", -15, {x + 4, 2});
    }
    return camera;
}

engine::Armature* MoleFigure(const std::string& name, float x) {
    engine::GameObject* root = engine::GameObject::Create(name);
    root->transform().SetPosition({x, 2, 0});
    Picture(*root, "Mound", "mole_mound", -3);
    Picture(*root, "Hole", "mole_hole", 2);
    // The armature goes on this child and not on the root, so mound and hole stay put while the
    // mole moves. Its order of -1 lies behind the ground tiles at 0, which hide whatever part of
    // it is below the surface.
    engine::GameObject* mole = engine::GameObject::Create("Mole", root);
    engine::SpriteRenderer* body = Picture(*mole, "Body", "mole", -1);
    Picture(*body->gameObject(), "Gun", "mole_gun", -1, {-0.35f, 0.55f});
    auto* armature = mole->AddComponent<engine::Armature>();
    armature->SetData(LoadAnim("mole.json", true));
    return armature;
}

engine::ui::Image* BlackOverlay(engine::GameObject* canvas) {
    auto* black = HudTemplates::Stretch(canvas, "Black")->gameObject()->AddComponent<engine::ui::Image>();
    black->color = {0, 0, 0, 0};
    // The overlay covers the whole canvas, so as a click target it could keep presses from the
    // skip button, even while transparent.
    black->raycastTarget = false;
    return black;
}

// The button comes without a listener; the scene binds its own skip action, as OutroScene does.
engine::ui::Button* SkipButton(engine::GameObject* canvas) {
    engine::ui::Button* skip = HudTemplates::ButtonWith(canvas, "BtnSkip", "ui_button_orange", "", {1, 1}, {-40, -40}, {240, 100});
    HudTemplates::Label(skip->gameObject(), "LblSkip", "SKIP", {0.5f, 0.5f}, {0, 4}, {220, 80}, 44, {1, 0.99f, 0.95f, 1});
    return skip;
}

}  // namespace game::scenes
