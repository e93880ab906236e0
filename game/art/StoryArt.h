#pragma once
// The title and cutscene pieces: the teapot and its lid, the duck and its wing, the title's
// banner and the two social page icons (our own speech bubble and group glyphs).
#include "engine/atlas/AtlasBuilder.h"

namespace game::art {

class StoryArt {
public:
    static void Paint(engine::AtlasBuilder& builder);
};

}  // namespace game::art
