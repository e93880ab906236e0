/*
 * Assembles the intro cutscene: the meadow with its camera, the mole and the teapot, then a canvas
 * with a black overlay and a skip button. An Intro component is created last because it is handed
 * the camera, both armatures, the overlay and the music, and the skip button then calls it.
 */
#include "game/scenes/IntroScene.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "game/meta/Intro.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/TemplateParts.h"
#include "game/scenes/TitleParts.h"

using namespace game::scenes;

void IntroScene::Build() {
    engine::Camera* camera = MeadowWorld(kStartX, kEndX);

    // The mole stands where the pan ends, the teapot beside it on the right.
    engine::Armature* mole = MoleFigure("IntroMole", kEndX - 2.5f);
    engine::GameObject* teapot = engine::GameObject::Create("Teapot");
    teapot->transform().SetPosition({kEndX + 3, 2, 0});
    engine::SpriteRenderer* body = Picture(*teapot, "Body", "story_teapot", 3);
    // The lid hangs on the body, 1.7 above it, so it follows when the body moves; order 4 draws it
    // over the body's 3.
    Picture(*body->gameObject(), "Lid", "story_teapot_lid", 4, {0, 1.7f});
    auto* teapotArmature = teapot->AddComponent<engine::Armature>();
    teapotArmature->SetData(LoadAnim("teapot.json", true));

    engine::GameObject* canvas = HudTemplates::Canvas("Canvas", 10);
    engine::ui::Image* black = BlackOverlay(canvas);
    engine::ui::Button* skip = SkipButton(canvas);

    auto* intro = engine::GameObject::Create("Intro")->AddComponent<Intro>();
    intro->cam = camera->gameObject();
    intro->endPos = {kEndX, 5, -10};
    intro->teapot = teapotArmature;
    intro->mole = mole;
    intro->black = black;
    intro->music = engine::AudioClipLibrary::Main().Find("music_intro");
    skip->onClick.AddListener(intro, &Intro::Skip);
    AddSoundLibrary();
}
