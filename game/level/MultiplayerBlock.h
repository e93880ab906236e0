#pragma once
// Marks a race block template and says how much room it takes along x, so the race track spawner
// leaves that much more before the next block.
#include "engine/core/Component.h"

class MultiplayerBlock : public engine::Component {
public:
    float length = 0;  // world units, the block's own extent along x
};
