#pragma once
// The level's scenery for each zone (0 meadow, 1 canyon, 2 night): ground tile, grass strips,
// litter, sky and the backdrop layers (hills, trees, clouds), the zone banner, and the finish flag.
//
// Ground tiles are 1 x 1 unit and tile seamlessly side by side; grass strips are 1 x 0.35 units
// and sit on the top edge of the ground; litter is a 1 x 1 overlay of a ground tile. Backdrop
// layers are painted at 50 pixels per unit and stand on their bottom edge.
#include "engine/atlas/AtlasBuilder.h"

namespace game::art {

class WorldArt {
public:
    static constexpr int kGrassKinds = 3;
    static constexpr int kTrashKinds = 3;
    static constexpr int kCloudKinds = 2;
    static void Paint(engine::AtlasBuilder& builder);
    // The zone's word in its sprites' names ("meadow", ...); zone is 0 .. GameArt::kZones - 1.
    static const char* ZoneKey(int zone);
};

}  // namespace game::art
