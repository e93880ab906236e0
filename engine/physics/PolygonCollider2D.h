#pragma once
// A convex outline given by its points around the collider's offset. Up to 8 points make one part;
// a longer outline is cut into a fan of triangles from its first point. Points that enclose no area
// give no collider.
#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

class PolygonCollider2D : public Collider2D {
public:
    static constexpr size_t kMaxPoints = 256;  // longer outlines are cut here

    const std::vector<Vector2>& points() const { return points_; }  // local units, before scale
    void SetPoints(std::vector<Vector2> points);
    void BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const override;

private:
    std::vector<Vector2> points_;
};

}  // namespace engine
