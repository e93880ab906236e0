/*
 * Keeps the assets folder in one shared variable and creates the effect library object for a
 * scene.
 */
#include "game/scenes/SceneAssets.h"

#include "engine/audio/AudioClipLibrary.h"
#include "engine/core/GameObject.h"
#include "game/audio/SFXLibrary.h"

namespace {

// The static inside the function is created on first use, before any caller can read it.
std::filesystem::path& Folder() {
    static std::filesystem::path folder = "assets";
    return folder;
}

}  // namespace

void AddSoundLibrary() {
    engine::GameObject::Create("SFXLibrary")->AddComponent<SFXLibrary>()->UseGameClips(engine::AudioClipLibrary::Main());
}

void SetAssetsFolder(std::filesystem::path folder) { Folder() = std::move(folder); }

const std::filesystem::path& AssetsFolder() { return Folder(); }
