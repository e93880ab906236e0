/*
 * Builds the fixed list of worm looks once, on first use, and hands out that same read-only list
 * afterwards.
 */
#include "game/art/Skins.h"

namespace game::art {

namespace {

SkinInfo Make(const std::string& key, const std::string& name, int price) {
    // The key "green" gives "worm_green_unbent", "worm_green_bent", "worm_green_half" and
    // "worm_green_gray".
    const std::string base = "worm_" + key + "_";
    return {key, name, base + "unbent", base + "bent", base + "half", base + "gray", price};
}

}  // namespace

const std::vector<SkinInfo>& Skins::List() {
    static const std::vector<SkinInfo> skins = {
        Make("green", "Sprout", 0),  Make("sunny", "Sunny", 150), Make("berry", "Berry", 200),
        Make("ocean", "Ocean", 250), Make("tiger", "Tiger", 300), Make("cosmo", "Cosmo", 400),
    };
    return skins;
}

}  // namespace game::art
