/*
 * Ties the scenes and their templates to the current engine. One static table gives each scene its
 * name, builder and load time, and both the registration and the list of shipped names are read
 * from it, so they cannot drift apart. RegisterScenes registers the templates first and then wraps
 * each builder with the setup that the scenes share.
 */
#include "game/scenes/Scenes.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/scenes/AdsSet.h"
#include "game/scenes/BootScene.h"
#include "game/scenes/BoosterTemplates.h"
#include "game/scenes/FrameworkTemplates.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LeaderboardScene.h"
#include "game/scenes/LevelEditorScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/LevelTemplates.h"
#include "game/scenes/MapTemplates.h"
#include "game/scenes/MoleTemplates.h"
#include "game/scenes/MultiplayerLevelScene.h"
#include "game/scenes/MultiplayerMenuScene.h"
#include "game/scenes/ObstacleVariants.h"
#include "game/scenes/OutroScene.h"
#include "game/scenes/RaceTemplates.h"
#include "game/scenes/RockAndPropTemplates.h"
#include "game/scenes/SandboxScene.h"
#include "game/scenes/SceneAssets.h"
#include "game/scenes/SettingsTemplates.h"
#include "game/scenes/StartOrder.h"
#include "game/scenes/TitleScene.h"
#include "game/scenes/TrapTemplates.h"
#include "game/scenes/TutorialScene.h"
#include "game/scenes/WormTemplates.h"

namespace {

struct SceneEntry {
    const char* name;
    std::function<void()> build;
    // Entries that leave this out get 3; "Boot" asks for 1.
    int loadFrames = 3;           // frames a background load takes
};

// The one place the build order is written.
const std::vector<SceneEntry>& Registry() {
    // An entry's position becomes its build index, so inserting one in the middle shifts every
    // later scene, and with it the lists kept by index.
    static const std::vector<SceneEntry> scenes = {
        {"Boot", BootScene::Build, 1},
        {"MultiplayerMenu", MultiplayerMenuScene::Build},
        {"FirstScene", TitleScene::Build},
        {"Intro", IntroScene::Build},
        {"Tutorial", TutorialScene::Build},
        {"LevelSelect", LevelSelectScene::Build},
        {"Game", GameScene::Build},
        {"Outro", OutroScene::Build},
        {"MultiplayerLevel", MultiplayerLevelScene::Build},
        {"Leaderboard", LeaderboardScene::Build},
        {"LevelEditor", LevelEditorScene::Build},
        {"Sandbox", SandboxScene::Build},
    };
    return scenes;
}

// This entry stands last in the table. Leaving it out therefore keeps each shipped name at its
// build index, 0 for "Boot" to 10 for "LevelEditor"; placed earlier, it would shift the names
// behind it.
constexpr const char* kDeveloperScene = "Sandbox";

}  // namespace

const std::vector<std::string>& ShippedSceneNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const SceneEntry& s : Registry())
            if (std::string(s.name) != kDeveloperScene) out.emplace_back(s.name);
        return out;
    }();
    return names;
}

// The assets folder is read during this call, so SetAssetsFolder has to come before it. A variant
// folder that fails is logged and the remaining registrations still run.
void RegisterScenes() {
    WormTemplates::Register();
    BoosterTemplates::Register();
    HudTemplates::Register();
    game::scenes::FrameworkTemplates::Register();
    LevelTemplates::Register();
    TrapTemplates::Register(AssetsFolder());
    MoleTemplates::Register();
    RockAndPropTemplates::Register();
    // Variants copy the hazard templates above, so they come last.
    if (auto error = ObstacleVariants::RegisterFolder(AssetsFolder() / "obstacles")) engine::Log::Error(error->message);
    MapTemplates::Register();
    SettingsTemplates::Register();
    // Race blocks copy hazards, variants included.
    RaceTemplates::Register();

    for (const SceneEntry& s : Registry()) {
        const std::string name = s.name;
        const std::function<void()> build = s.build;
        // Whichever scene a run starts in makes the long-lived ads set first.
        engine::SceneManager::Register(name, [build, name](engine::Scene&) {
            // The start order is set before the builder creates any component, so it already holds
            // when they become due to start.
            ApplyStartOrder(name);
            AdsSet::Create();
            build();
        }, s.loadFrames);
    }
}
