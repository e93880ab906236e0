/*
 * Wires the ending: it builds the meadow, places worm, duck and mole, lays the overlay, closing
 * label and skip button on a canvas, then hands all of them to one Outro component. No movement
 * happens here; Outro receives the camera and worm waypoints along with the objects. The positions
 * placed at build time are the same constants it gets as its first waypoints.
 */
#include "game/scenes/OutroScene.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "game/art/Skins.h"
#include "game/meta/Outro.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/TemplateParts.h"
#include "game/scenes/TitleParts.h"

using namespace game::scenes;

namespace {

// Makes a bare root with its armature; the caller hangs the pictures under it afterwards, so they
// take on the root's position and scale.
engine::Armature* Figure(const char* name, const char* file, engine::Vector3 at, float scale) {
    engine::GameObject* root = engine::GameObject::Create(name);
    root->transform().SetPosition(at);
    root->transform().SetLocalScale({scale, scale, 1});
    auto* armature = root->AddComponent<engine::Armature>();
    armature->SetData(LoadAnim(file, true));
    return armature;
}

}  // namespace

void OutroScene::Build() {
    // The second leg rises as it widens: the orthographic size follows the camera's y, so the
    // ground's bottom stays on the view's lower edge.
    const engine::Vector3 camPos0{0, 5, -10}, camPos1{10, 5, -10}, camPos2{12, 6.5f, -10};
    const engine::Vector3 wormPos0{-3, 2, 0}, wormPos1{8.5f, 2, 0};
    // The meadow must reach past the last camera stop. At y 6.5 the half height is 6.5, about 11.6
    // half width on a 16:9 view, so the right edge nears 23.6, inside the 24 asked for.
    engine::Camera* camera = MeadowWorld(camPos0.x, camPos2.x + 12);

    engine::Armature* worm = Figure("OutroWorm", "outro_worm.json", wormPos0, 2);
    Picture(*worm->gameObject(), "Body", game::art::Skins::List().front().unbent.c_str(), 5);
    engine::Armature* duck = Figure("Duck", "duck.json", {12, 2, 0}, 1.2f);
    engine::SpriteRenderer* duckBody = Picture(*duck->gameObject(), "Body", "story_duck", 5);
    Picture(*duckBody->gameObject(), "Wing", "story_duck_wing", 6, {-0.1f, 0.55f});
    // The flip sits on the body, not the root, and the wing is the body's child, so it mirrors
    // too: its x offset of -0.1 ends up on the other side.
    duckBody->transform().SetLocalScale({-1, 1, 1});  // facing the worm
    engine::Armature* leftMole = MoleFigure("LeftMole", 2.5f);

    engine::GameObject* canvas = HudTemplates::Canvas("Canvas", 10);
    engine::ui::Image* black = BlackOverlay(canvas);
    // BlackOverlay hands back a transparent image; this scene opens on black instead.
    black->color.a = 1;
    engine::ui::Text* theEnd = HudTemplates::Label(canvas, "LblTheEnd", "THE END", {0.5f, 0.5f}, {0, 0}, {1200, 220}, 160);
    theEnd->color.a = 0;
    engine::ui::Button* skip = SkipButton(canvas);

    auto* outro = engine::GameObject::Create("Outro")->AddComponent<Outro>();
    outro->cam = camera;
    outro->worm = worm;
    outro->duck = duck;
    outro->leftMole = leftMole;
    outro->black = black;
    outro->lblTheEnd = theEnd;
    outro->btnSkip = skip->gameObject();
    outro->camPos0 = camPos0;
    outro->camPos1 = camPos1;
    outro->camPos2 = camPos2;
    outro->wormPos0 = wormPos0;
    outro->wormPos1 = wormPos1;
    outro->music = engine::AudioClipLibrary::Main().Find("music_outro");
    skip->onClick.AddListener(outro, &Outro::Skip);
    AddSoundLibrary();
}
