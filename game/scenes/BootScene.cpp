/*
 * Fills the boot scene with a backdrop and prompt, then wires one Start0Scene component that takes
 * both the ads download and the player's press.
 */
#include "game/scenes/BootScene.h"

#include "engine/core/GameObject.h"
#include "game/meta/AnyPress.h"
#include "game/meta/Start0Scene.h"
#include "game/scenes/AdsSet.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/TitleParts.h"

void BootScene::Build() {
    using H = HudTemplates;
    engine::GameObject* canvas = game::scenes::TitleBackdrop(0);
    H::Label(canvas, "LblTapToStart", "TAP TO START", {0.5f, 0}, {0, 260}, {900, 90}, 64, {0.2f, 0.16f, 0.1f, 1});

    auto* boot = engine::GameObject::Create("Start0Scene")->AddComponent<Start0Scene>();
    // Handed over uncalled, so Start0Scene picks the moment.
    boot->loadAdsSettings = AdsSet::LoadRemoteSettings;
    boot->gameObject()->AddComponent<AnyPress>()->onPress.AddListener(boot, &Start0Scene::StartNow);
}
