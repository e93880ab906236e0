/*
 * Computes the throw once in Start and leaves the flight to the physics body. Gravity scale and
 * both speeds come from the flight time, the fixed height and the worm's position at that moment,
 * so later worm movement does not bend the arc. The callbacks handle contact, and Update removes
 * the fallen bone.
 */
#include "game/obstacles/Bone.h"

#include <cmath>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "game/play/Worm.h"

void Bone::Start() {
    transform().SetParent(nullptr, true);
    rb = GetComponent<engine::Rigidbody2D>();
    Worm* worm = engine::FindObjectOfType<Worm>();
    if (!worm) {
        engine::Destroy(gameObject());
        return;
    }
    const float T = flighttime, h = maxHeight, th = T / 2;
    const float G = engine::Physics2D::gravity().y;
    // With T = 4 and h = 3.5, th is 2, a is 1.75 and vy is 3.5: up 3.5 units in 2 s, then down
    // again. T and the world's gravity are divisors, so neither may be zero.
    const float a = 2 * h / (th * th);  // the fall that brings it down from h in th
    const float scale = std::fabs(a / G);
    const float vy = a * th;
    const float apex = th * vy - th * th * std::fabs(G * scale) / 2;
    std::ostringstream line;
    line << vy << ' ' << T << ' ' << apex << ' ' << scale;
    engine::Log::Info(line.str());
    // A worm 8 units to the left gives vx = -1.9, which covers 7.6 units in 4 s.
    const float vx = ((worm->transform().position().x - transform().position().x) / T) * 0.95f;
    if (engine::Rigidbody2D* body = rb.get()) {
        body->SetGravityScale(scale);
        body->SetAngularVelocity(rotSpeed * 360);
        body->SetVelocity({vx, vy});
    }
}

void Bone::Update() {
    if (transform().position().y < kLeaveY) engine::Destroy(gameObject());
}

void Bone::OnCollisionEnter2D(const engine::Collision2D&) {
    // Off at once, so that nothing later in this frame still meets them; gone at the frame's end.
    for (engine::Collider2D* c : gameObject()->GetComponents<engine::Collider2D>()) {
        c->SetEnabled(false);
        engine::Destroy(c);
    }
}

void Bone::OnTriggerEnter2D(engine::Collider2D* other) {
    if (used || !other) return;
    if (Worm* worm = other->gameObject()->GetComponentInParent<Worm>()) {
        used = true;
        worm->Die();
    }
}
