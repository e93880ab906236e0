#pragma once
// A circle centred on the collider's offset; its radius scales with the larger scale axis.
#include "engine/physics/Collider2D.h"

namespace engine {

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }  // local units, default 0.5
    void SetRadius(float radius);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
