/*
 * Puts together a small playable world without menus: the first shipped level if there is one, one
 * hazard, and two buttons. BuildWorld supplies the generator and the tank that the rest of the
 * build uses. Restart simply loads the scene again, so nothing here has to be reset by hand.
 */
#include "game/scenes/SandboxScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "game/level/LevelGenerator.h"
#include "game/play/Tank.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/SceneAssets.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {
constexpr Vector2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1};
}  // namespace

void SandboxScene::Build() {
    std::vector<std::shared_ptr<LevelData>> levels = GameScene::ShippedLevels();
    // With no shipped levels the world falls back to zone 0 and stays without a built level, but
    // hazard and buttons still appear.
    GameScene::World world = GameScene::BuildWorld(levels.empty() ? 0 : levels.front()->zone);
    AddSoundLibrary();
    if (!levels.empty()) {
        // BuildLevel takes no argument, so the data has to be in place first.
        world.rig.generator->levelData = levels.front();
        world.rig.generator->BuildLevel();
    }
    // The hazard stands apart from the level's own cells, which a build replaces.
    GameObject* hazard = engine::Instantiate(*engine::Resources::Load(HudTemplates::testHazard));
    hazard->transform().SetPosition({6.5f, GameScene::kGroundTop, 0});
    hazard->SetActive(true);

    GameObject* canvas = H::Canvas("SandboxCanvas", 0);
    H::Label(canvas, "LblSandbox", "SANDBOX", kTop, {0, -50}, {600, 80}, 56);
    engine::ui::Button* ride = H::ButtonWith(canvas, "BtnTank", "ui_button_orange", "ui_icon_tank", kTopLeft, {40, -40}, {200, 140});
    Tank* tank = world.tank;
    ride->onClick.AddListener([tank] {
        // An active tank counts as a ride in progress, so further presses are ignored until it is
        // inactive again.
        if (!tank || tank->gameObject()->activeSelf()) return;
        tank->Apply();
        tank->Run();
    });
    engine::ui::Button* again = H::ButtonWith(canvas, "BtnRestart", "ui_button_green", "ui_icon_restart", kTopRight, {-40, -40}, {200, 140});
    again->onClick.AddListener([] { engine::SceneManager::LoadScene("Sandbox"); });
}
