#pragma once
#include <string>
#include <vector>

// Every sprite name the game art paints.
std::vector<std::string> ArtSpriteNames();
