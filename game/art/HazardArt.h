#pragma once
// The hazards' parts, the scenery props and the tank, at 100 pixels per unit. Parts that swing
// or hang (axe handle, crane hook and rope) have their pivot at the joint; bodies that fall or
// fly are centred; things standing on the ground stand on their bottom edge.
#include "engine/atlas/AtlasBuilder.h"

namespace game::art {

class HazardArt {
public:
    static constexpr int kRayFrames = 3;
    static constexpr int kBeltFrames = 4;
    static void Paint(engine::AtlasBuilder& builder);
};

}  // namespace game::art
