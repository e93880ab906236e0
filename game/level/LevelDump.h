#pragma once
#include <functional>
// A built level as text: one JSON object per line for every object the generator made, in creation
// order (ground, litter, grass and backdrop, then the obstacle copies), with its name, sprite name,
// sorting order, world position x and y, and scale. Two builds of a level compare line by line.
#include <iostream>
#include <ostream>
#include <string>

#include "game/level/LevelGenerator.h"

class LevelDump {
public:
    static void Write(const LevelGenerator& generator, std::ostream& out);
};

// Builds the level file headless in a fresh engine and writes its dump to `out`: 0. A file that
// does not load writes its error to `err`: 1. Paints the world art first when the level names
// sprites that are not loaded yet.
// registerTemplates, when given, runs in the fresh engine before the build (the game's obstacle
// templates live in the scenes layer, above this one).
int DumpLevelFile(const std::string& levelPath, std::ostream& out, std::ostream& err = std::cerr,
                  const std::function<void()>& registerTemplates = {});
