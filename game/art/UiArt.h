#pragma once
// Interface pieces at their size on the 1920 x 1080 reference canvas: buttons, panels, the
// heart and its fill, coin, stars, lock, level icons in their four states, arrows, the loading
// spinner, booster and menu icons, shop slot frames and the distance bar.
#include "engine/atlas/AtlasBuilder.h"

namespace game::art {

class UiArt {
public:
    static void Paint(engine::AtlasBuilder& builder);
};

}  // namespace game::art
