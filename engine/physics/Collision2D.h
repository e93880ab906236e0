#pragma once
// What a component is told about a solid contact that has just begun.
#include "engine/core/Math.h"

namespace engine {

class Collider2D;
class GameObject;

struct Collision2D {
    Collider2D* collider = nullptr;       // the other collider
    Collider2D* otherCollider = nullptr;  // this side's collider
    Vector2 point;                        // world point of first touch
    Vector2 relativeVelocity;             // the other's velocity minus this side's, at the point, units/s
    GameObject* gameObject() const;       // the other collider's object
};

}  // namespace engine
