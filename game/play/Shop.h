#pragma once
// The skin shop. Skin is one worm look as designers fill it in; the shop's own behaviour lives
// with the meta-game screens.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

class Shop : public engine::Component {
public:
    struct Skin {
        std::string name;                             // label
        std::shared_ptr<const engine::Sprite> unbent;  // straight pose
        std::shared_ptr<const engine::Sprite> bent;    // bent pose; shop icon of an owned skin
        std::shared_ptr<const engine::Sprite> half;    // debris pieces at death
        std::shared_ptr<const engine::Sprite> gray;    // shop icon while not owned
        int price = 0;                                // coins
        int id = 0;                                   // index in the shop's list, set by the shop
    };
};
