#pragma once
// The worm looks on sale in the shop: a label, the atlas names of the four pictures of each
// look, and the price in coins. The default look comes first and costs nothing.
#include <string>
#include <vector>

namespace game::art {

struct SkinInfo {
    std::string key;     // short id used in the sprite names ("green")
    std::string name;    // label shown in the shop
    std::string unbent;  // straight pose
    std::string bent;    // bent pose; also the shop icon of an owned look
    std::string half;    // debris piece when the worm dies
    std::string gray;    // shop icon while not owned
    int price = 0;       // coins
};

class Skins {
public:
    static const std::vector<SkinInfo>& List();
};

}  // namespace game::art
