#pragma once
// The debris left where the worm died: the blood splash cycles through its frames, the first
// change after `timer`, then every `interval`, forever.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

class BrokenWorm : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> blood;
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;  // not empty
    float interval = 0.2f;  // seconds per frame
    float timer = 0.1f;     // seconds to the next frame
    int currSprite = 0;

    void Update() override;
};
