#pragma once
// A rectangle centred on the collider's offset.
#include "engine/physics/Collider2D.h"

namespace engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }  // local units, before scale; default 1 x 1
    void SetSize(Vector2 size);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const override;

private:
    Vector2 size_{1, 1};
};

}  // namespace engine
