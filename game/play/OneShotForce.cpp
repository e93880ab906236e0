#include "game/play/OneShotForce.h"

#include "engine/core/Engine.h"

void OneShotForce::FixedUpdate() {
    if (rb) {
        rb->AddForce(force);
        rb->AddTorque(torque);
    }
    SetEnabled(false);  // no second push from a later fixed step of this frame
    engine::Destroy(this);
}
