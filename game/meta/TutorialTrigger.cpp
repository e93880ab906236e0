#include "game/meta/TutorialTrigger.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"

void TutorialTrigger::OnTriggerEnter2D(engine::Collider2D* other) {
    if (triggered_ || !other || !expectedObj) return;
    // The worm's colliders sit on its pose children, so the expected object may be a parent.
    for (engine::Transform* t = &other->gameObject()->transform(); t; t = t->parent()) {
        if (t->gameObject() != expectedObj.get()) continue;
        onTrigger.Invoke();
        if (!multiple) triggered_ = true;
        return;
    }
}
