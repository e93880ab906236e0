#pragma once
// Connects the atlas module to drawing: every page becomes a texture and every region a sprite.
#include "engine/atlas/Atlas.h"
#include "engine/render/SpriteSource.h"

namespace engine {

class AtlasSprites {
public:
    // Adds the atlas's pages and regions to `source`; returns the number of sprites added. Given
    // the atlas to keep, its pixels move into the textures instead of being copied; packed pages
    // stay packed and unpack straight into the device at upload.
    static int Load(Atlas&& atlas, SpriteSource& source = SpriteSource::Main());
    static int Load(const Atlas& atlas, SpriteSource& source = SpriteSource::Main());
};

}  // namespace engine
