/*
 * Kills a worm on trigger contact, and tells timing queries that it is active now and stays so for
 * a million seconds.
 */
#include "game/play/TestHazard.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/play/Worm.h"

float TestHazard::TimeToActivate(BodySpan) { return 0; }

// Dangerous for ever: the phase never ends.
float TestHazard::TimeToDeactivate(BodySpan) { return 1e6f; }

void TestHazard::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    // The parent lookup finds the worm when its collider sits on a child object.
    if (Worm* worm = other->gameObject()->GetComponentInParent<Worm>()) worm->Die();
}
