/*
 * Turns the size into one polygon part, or none when degenerate; a resize has a built collider
 * rebuilt.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    OutlineChanged();
}

void BoxCollider2D::BuildShapes(Vector2 scale, std::vector<ColliderShape>& out) const {
    const float hx = std::fabs(size_.x * scale.x) * 0.5f, hy = std::fabs(size_.y * scale.y) * 0.5f;
    // The negated test also refuses NaN, which fails every comparison.
    if (!(hx > b2_linearSlop && hy > b2_linearSlop) || !std::isfinite(hx) || !std::isfinite(hy)) return;
    ColliderShape s;
    s.polygon.SetAsBox(hx, hy, b2Vec2(offset().x * scale.x, offset().y * scale.y), 0);
    out.push_back(s);
}

}  // namespace engine
