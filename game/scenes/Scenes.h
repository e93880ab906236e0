#pragma once
// The scene registry: every scene of the game under its name, in build order (the boot scene is
// build index 0), together with the templates the scenes copy. Scenes and templates belong to an
// engine, so each new engine (the app's, a test's) registers them again.
//
// Designer data (levels, animation files) is read from the assets folder, "assets" unless the app
// says otherwise.
#include <filesystem>

void SetAssetsFolder(std::filesystem::path folder);
const std::filesystem::path& AssetsFolder();

// Registers with the current engine: "Boot", "FirstScene", "Intro", "Tutorial", "LevelSelect",
// "Game", "Outro", "MultiplayerMenu", "MultiplayerLevel" and "Sandbox".
void RegisterScenes();

// Every scene that plays effects places one library, filled from the synthesised clips.
void AddSoundLibrary();
