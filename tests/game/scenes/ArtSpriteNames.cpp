// Apart from the UI test code: the atlas painter's canvas and the UI canvas share a name.
#include "ArtSpriteNames.h"

#include "game/art/GameArt.h"

std::vector<std::string> ArtSpriteNames() { return game::art::GameArt::SpriteNames(); }
