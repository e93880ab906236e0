#pragma once
// A screen for a scene that is not built yet: its name and one button to the level map, so every
// scene change of the game's flow lands somewhere that can go on.
#include <string>

class PlaceholderScene {
public:
    static void Build(const std::string& sceneName);
    PlaceholderScene() = delete;
};
