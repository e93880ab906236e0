#pragma once
// Settings of the current engine's physics world.
#include "engine/core/Math.h"

namespace engine {

class Physics2D {
public:
    static Vector2 gravity();  // units/s², default (0, -9.81)
    static void SetGravity(Vector2 g);
    // Layers are GameObject::layer (0..31); every pair of layers collides until told otherwise.
    // An object's layer is read when its colliders are enabled and when two colliders first meet.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace engine
