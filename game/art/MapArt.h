#pragma once
// The level map's picture: a tall board on which a road winds upward from the meadow through the
// canyon to the night sky, one stop per level. The stops' places are shared with the map scene,
// which puts its anchor points on them, so icons always stand on the road.
#include "engine/atlas/AtlasBuilder.h"
#include "engine/core/Math.h"

namespace game::art {

class MapArt {
public:
    static constexpr const char* kPicture = "map_background";
    static constexpr int kWidth = 960;     // pixels
    static constexpr int kHeight = 1920;   // pixels: the map is twice as tall as it is wide
    // One road stop per level of the shipped list, ten per zone as the levels' zones run: the road
    // ends at the last level, with no stop past it.
    static constexpr int kStops = 30;

    // Where stop i lies, as fractions of the picture from its lower-left corner.
    static engine::Vector2 Stop(int i);

    static void Paint(engine::AtlasBuilder& builder);
};

}  // namespace game::art
