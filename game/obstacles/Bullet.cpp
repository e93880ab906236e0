#include "game/obstacles/Bullet.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/play/Worm.h"

void Bullet::Update() {
    engine::Transform& t = transform();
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
