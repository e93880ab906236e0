/*
 * Keeps a collider's place in the physics world in step with its lifetime and settings. Enabling
 * only queues it, and the next fixed step builds it; disabling withdraws it. A changed trigger
 * flag or offset has a built collider torn down and queued again. MakePolygon stands apart and
 * vets outlines before Box2D sees them.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

GameObject* Collision2D::gameObject() const { return collider ? collider->gameObject() : nullptr; }

bool ColliderShape::MakePolygon(const b2Vec2* points, int count, ColliderShape& out) {
    if (count < 3 || count > b2_maxPolygonVertices) return false;
    // Box2D asserts on outlines that weld or fold to less than a triangle; refuse those first.
    const float weld = 0.5f * b2_linearSlop;
    int distinct = 0;
    b2Vec2 unique[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i) {
        if (!points[i].IsValid()) return false;
        bool dup = false;
        // Points closer than half a slop count as one, so a square with a repeated corner keeps
        // four.
        for (int j = 0; j < distinct; ++j) dup |= b2DistanceSquared(points[i], unique[j]) < weld * weld;
        if (!dup) unique[distinct++] = points[i];
    }
    float area2 = 0;
    // Finds twice the area of the largest triangle at the first point; collinear points give 0 and
    // are refused below.
    for (int i = 1; i + 1 < distinct; ++i)
        for (int j = i + 1; j < distinct; ++j)
            area2 = std::max(area2, std::fabs(b2Cross(unique[i] - unique[0], unique[j] - unique[0])));
    if (distinct < 3 || area2 < 1e-6f) return false;
    out.circle = false;
    out.polygon.Set(unique, distinct);
    return true;
}

Collider2D::Collider2D(const Collider2D& other)
    : Component(other), isTrigger_(other.isTrigger_), offset_(other.offset_) {}

// A destroyed collider also settles the exits it still owes, even when it was disabled before.
Collider2D::~Collider2D() {
    if (PhysicsWorld* w = PhysicsWorld::Find(); w && (w == world_ || !world_)) w->RemoveCollider(*this, true);
}

// Of creates the world on first use; the other hooks use Find, so teardown never creates one.
void Collider2D::OnEnable() { PhysicsWorld::Of(Engine::Current()).AddCollider(*this); }

void Collider2D::OnDisable() {
    // The stored world may be gone, so its pointer is only compared with the current one, never
    // followed.
    if (PhysicsWorld* w = PhysicsWorld::Find(); w && w == world_) w->RemoveCollider(*this, false);
}

void Collider2D::OnDestroy() {
    if (PhysicsWorld* w = PhysicsWorld::Find(); w && (w == world_ || !world_)) w->RemoveCollider(*this, true);
}

void Collider2D::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    OutlineChanged();
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    OutlineChanged();
}

void Collider2D::OutlineChanged() {
    if (PhysicsWorld* w = PhysicsWorld::Find(); w && w == world_) w->ColliderChanged(*this);
}

}  // namespace engine
