#include "game/scenes/Scenes.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/Log.h"
#include "game/audio/SFXLibrary.h"
#include "game/scenes/BoosterTemplates.h"
#include "game/scenes/FrameworkTemplates.h"
#include "game/scenes/HazardTemplates1.h"
#include "game/scenes/HazardTemplates2.h"
#include "game/scenes/LevelTemplates.h"
#include "game/scenes/ObstacleVariants.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/LevelEditorScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/MapTemplates.h"
#include "game/scenes/PlaceholderScene.h"
#include "game/scenes/WormTemplates.h"

namespace {

std::filesystem::path& Folder() {
    static std::filesystem::path folder = "assets";
    return folder;
}

// Until the title scenes exist the boot scene goes straight to the level map.
void BuildBoot(engine::Scene&) {
    engine::GameObject::Create("Main Camera");
    engine::SceneManager::LoadScene("LevelSelect");
}

void Placeholder(const char* name) {
    engine::SceneManager::Register(name, [name](engine::Scene&) { PlaceholderScene::Build(name); });
}

}  // namespace

void AddSoundLibrary() {
    engine::GameObject::Create("SFXLibrary")->AddComponent<SFXLibrary>()->UseGameClips(engine::AudioClipLibrary::Main());
}

void SetAssetsFolder(std::filesystem::path folder) { Folder() = std::move(folder); }

const std::filesystem::path& AssetsFolder() { return Folder(); }

void RegisterScenes() {
    WormTemplates::Register();
    BoosterTemplates::Register();
    HudTemplates::Register();
    game::scenes::FrameworkTemplates::Register();
    LevelTemplates::Register();
    HazardTemplates1::Register(AssetsFolder());
    HazardTemplates2::Register();
    // Variants copy the hazard templates above, so they come last.
    if (auto error = ObstacleVariants::RegisterFolder(AssetsFolder() / "obstacles")) engine::Log::Error(error->message);
    MapTemplates::Register();

    engine::SceneManager::Register("Boot", BuildBoot, 1);
    Placeholder("FirstScene");
    Placeholder("Intro");
    Placeholder("Tutorial");
    engine::SceneManager::Register("LevelSelect", [](engine::Scene&) { LevelSelectScene::Build(); });
    engine::SceneManager::Register("Game", [](engine::Scene&) { GameScene::Build(); });
    Placeholder("Outro");
    Placeholder("MultiplayerMenu");
    Placeholder("MultiplayerLevel");
    engine::SceneManager::Register("Sandbox", [](engine::Scene&) { GameScene::BuildSandbox(); });
    engine::SceneManager::Register("LevelEditor", [](engine::Scene&) { LevelEditorScene::Build(); });
}
