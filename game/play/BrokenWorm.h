#pragma once
// The death debris: an animated blood splash cycling through its frames (the thrown pieces carry
// OneShotForce). With the defaults the first change comes after 0.1 s, then one every 0.2 s.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

class BrokenWorm : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> blood;                  // the splash picture
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;  // splash frames, cycled in order
    float interval = 0.2f;   // seconds per frame
    float timer = 0.1f;      // seconds to the next frame; the splash stops once it is not positive
    int currSprite = 0;      // index of the frame shown

    void Update() override;
};
