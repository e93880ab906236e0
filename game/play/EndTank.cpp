/*
 * Stops a tank at this marker's position when a collider on the tank's own object enters.
 */
#include "game/play/EndTank.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/play/Tank.h"

void EndTank::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    if (Tank* tank = other->gameObject()->GetComponent<Tank>()) tank->Stop(transform().position());
}
