/*
 * Pushes a body during one physics step, then destroys only this component, body or not.
 */
#include "game/play/OneShotForce.h"

#include "engine/core/Engine.h"

void OneShotForce::FixedUpdate() {
    if (applied) return;
    applied = true;
    if (engine::Rigidbody2D* body = rb.get()) {
        body->AddForce(force);
        body->AddTorque(torque);
    }
    engine::Destroy(this);
}
