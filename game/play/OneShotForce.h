#pragma once
// Throws a debris piece once: on the first physics step after it appears, adds its force and torque
// to the piece's body and removes itself; the piece then flies on under physics.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"

class OneShotForce : public engine::Component {
public:
    engine::Vector2 force;                 // newtons, over that one step
    float torque = 0;                      // newton-metres, over that one step
    engine::Ref<engine::Rigidbody2D> rb;   // the piece's body

    void FixedUpdate() override;

private:
    bool applied = false;  // a frame may run several steps before the removal takes effect
};
