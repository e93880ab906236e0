#include "game/obstacles/Bullet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/play/Worm.h"

// The straight line from here to past the left edge, where it is destroyed, in world axes: the
// sprite grid then files it once and never follows it off screen. Rounding of the summed steps gets
// a little room across the line, the last step past the edge room along it; a bullet that is
// turned or moved by anything else leaves the bounds, and is then followed as any mover.
void Bullet::DeclareFlight(engine::Transform& t) {
    declared = true;
    const float a = t.rotation() * engine::Mathf::Deg2Rad;
    const float ux = std::cos(a), uy = std::sin(a);
    const engine::Vector3 p = t.position();
    const float endX = kLeaveX - std::fabs(speed) * engine::Time::kMaximumDeltaTime * std::max(engine::Time::timeScale(), 1.0f) - 1;
    if (t.parent() || speed * ux <= 0 || p.x <= endX) return;  // never reaches the edge this way
    const float endY = p.y + (endX - p.x) * uy / ux;
    const float room = 0.01f + 1e-4f * (std::fabs(p.y) + std::fabs(endY) + (p.x - endX));
    if (!std::isfinite(endY + room)) return;
    t.DeclareMotion({endX, std::min(p.y, endY) - room}, {p.x + room, std::max(p.y, endY) + room});
}

void Bullet::Update() {
    engine::Transform& t = transform();
    if (!declared) DeclareFlight(t);
    const float step = -speed * engine::Time::deltaTime();
    const float a = t.rotation() * engine::Mathf::Deg2Rad;
    t.Translate({step * std::cos(a), step * std::sin(a), 0});
    if (t.position().x < kLeaveX) engine::Destroy(gameObject());
}

void Bullet::OnTriggerEnter2D(engine::Collider2D* other) {
    if (used || !other) return;
    if (Worm* worm = other->gameObject()->GetComponentInParent<Worm>()) {
        used = true;
        worm->Die();
    }
}
