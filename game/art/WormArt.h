#pragma once
// The worm in every look (straight, bent, debris piece, locked shop icon), the shield bubbles
// of both poses and the frames of the splash left at a death.
//
// Poses stand on their bottom edge (pivot at the bottom centre) so that toggling the pose keeps
// the worm on the ground: straight 1.5 x 0.5 units, bent 1.0 x 0.7 units, facing right.
#include "engine/atlas/AtlasBuilder.h"

namespace game::art {

class WormArt {
public:
    static constexpr int kBloodFrames = 3;
    static void Paint(engine::AtlasBuilder& builder);
};

}  // namespace game::art
