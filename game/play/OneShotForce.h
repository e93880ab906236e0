#pragma once
// Throws a debris piece: on its first physics step it adds `force` and `torque` to `rb` once and
// removes itself; the piece flies on under physics.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"

class OneShotForce : public engine::Component {
public:
    engine::Vector2 force{};  // newtons over one step
    float torque = 0;
    engine::Ref<engine::Rigidbody2D> rb;

    void FixedUpdate() override;
};
