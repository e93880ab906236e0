#pragma once
// A group of cloud sprites drifting left; once the whole group is more than one unit past the
// view's left edge it re-enters one unit beyond the right edge.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

class Clouds : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;
    float speed = 1;  // world units per second, along the group's own axes

    void Start() override;
    void Update() override;

private:
    float width = 0;  // half the view width
    float right = 0;  // how far the sprites reach right of their pivots
    float left = 0;   // how far they reach left of their pivots
};
