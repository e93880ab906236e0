#pragma once
// What every scene's wiring shares: the assets folder that designer data (levels, animation
// files) is read from, "assets" unless the app says otherwise, and the scene's effect library.
#include <filesystem>

void SetAssetsFolder(std::filesystem::path folder);
const std::filesystem::path& AssetsFolder();

// Every scene that plays effects places one library, filled from the synthesised clips.
void AddSoundLibrary();
