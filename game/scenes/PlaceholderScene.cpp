#include "game/scenes/PlaceholderScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "game/scenes/HudTemplates.h"

void PlaceholderScene::Build(const std::string& sceneName) {
    auto* camera = engine::GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>();

    engine::GameObject* canvas = HudTemplates::Canvas("Canvas", 0);
    HudTemplates::Label(canvas, "LblSceneName", sceneName, {0.5f, 0.5f}, {0, 120}, {1400, 160}, 96);
    engine::ui::Button* play = HudTemplates::ButtonWith(canvas, "BtnGame", "ui_button_green", "ui_icon_play", {0.5f, 0.5f},
                                                    {0, -120}, {300, 160});
    play->onClick.AddListener([] { engine::SceneManager::LoadScene("LevelSelect"); });
}
