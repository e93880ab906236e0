/*
 * Turns the radius into one circle part, or none when degenerate; a new radius has a built
 * collider rebuilt.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    radius_ = radius;
    OutlineChanged();
}

void CircleCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const {
    // Stays a circle under uneven scale: radius 0.5 at (2, -3) gives 1.5.
    const float r = std::fabs(radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
    if (!(r > b2_linearSlop) || !std::isfinite(r)) return;
    ColliderShape s;
    s.circle = true;
    s.circleShape.m_radius = r;
    s.circleShape.m_p.Set(offset().x * scale.x, offset().y * scale.y);
    out.push_back(s);
}

}  // namespace engine
