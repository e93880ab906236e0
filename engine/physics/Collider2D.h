#pragma once
// Base of the 2D colliders. A collider joins the nearest Rigidbody2D at or above its object; without
// one it is static and follows its transform. Its outline follows the transform's lossy scale.
// Solid colliders collide (OnCollisionEnter2D, where a dynamic body takes part); triggers push
// nothing and report overlaps with any collider (OnTriggerEnter2D / OnTriggerExit2D), whatever the
// bodies' types, as long as one of the two has a Rigidbody2D and their layers collide.
#include <cstdint>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SmallVector.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

// One convex part of an outline, in the collider's own frame with offset and scale applied.
struct ColliderShape {
    bool circle = false;
    b2CircleShape circleShape;
    b2PolygonShape polygon;
    const b2Shape& shape() const {
        return circle ? static_cast<const b2Shape&>(circleShape) : static_cast<const b2Shape&>(polygon);
    }
    // A polygon from 3..8 points; false when they enclose no area.
    static bool MakePolygon(const b2Vec2* points, int count, ColliderShape& out);
};

class Collider2D : public Component {
public:
    Collider2D() = default;
    Collider2D(const Collider2D& other);  // designer fields only
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    Vector2 offset() const { return offset_; }  // local units, before scale
    void SetOffset(Vector2 offset);
    // The body this collider moves with; nullptr for a static collider (and before the first step).
    Rigidbody2D* attachedRigidbody() const { return body_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The outline's convex parts in the collider's frame for a lossy scale; none when degenerate.
    virtual void BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const = 0;

protected:
    void OutlineChanged();  // a subclass's outline field changed at run time

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vector2 offset_{};

    // Run-time state, kept by the world.
    PhysicsWorld* world_ = nullptr;
    Rigidbody2D* body_ = nullptr;
    // A box or a circle is one part: the lists hold one without a heap block.
    SmallVector<b2Fixture*, 1> fixtures_;  // solid parts in the Box2D world
    b2Body* host_ = nullptr;               // the body holding them
    SmallVector<int, 1> parts_;            // every part in the overlap pass
    b2Transform rel_{b2Vec2_zero, b2Rot(0)};  // collider frame in the body's frame (world frame when static)
    Vector2 builtScale_{};
    uint32_t serial_ = 0;
    bool built_ = false;
    bool pending_ = false;
};

}  // namespace engine
