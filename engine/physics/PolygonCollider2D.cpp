/*
 * Turns a list of outline points into scaled collider parts: one polygon while Box2D's vertex
 * limit allows it, otherwise a fan of triangles.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <box2d/b2_settings.h>

namespace engine {

void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    if (points.size() > kMaxPoints) points.resize(kMaxPoints);
    points_ = std::move(points);
    OutlineChanged();
}

void PolygonCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const {
    const size_t n = std::min(points_.size(), kMaxPoints);
    std::vector<b2Vec2> p(n);
    // The offset is scaled too: x 1 with offset 2 and scale 3 gives 9.
    for (size_t i = 0; i < n; ++i)
        p[i].Set((points_[i].x + offset().x) * scale.x, (points_[i].y + offset().y) * scale.y);
    ColliderShape s;
    if (n <= static_cast<size_t>(b2_maxPolygonVertices)) {
        if (ColliderShape::MakePolygon(p.data(), static_cast<int>(n), s)) out.push_back(s);
        return;
    }
    // Nine points give seven triangles, all sharing p[0]; one that MakePolygon rejects is skipped
    // alone.
    for (size_t i = 1; i + 1 < n; ++i) {
        const b2Vec2 tri[3] = {p[0], p[i], p[i + 1]};
        if (ColliderShape::MakePolygon(tri, 3, s)) out.push_back(s);
    }
}

}  // namespace engine
