#pragma once
// Where a UI rectangle sits on the screen: a screen point is origin + scale * local point, and
// `rect` is the rectangle in its own local units with the pivot at (0, 0).
#include <cmath>

#include "engine/core/Math.h"
#include "engine/render/Rect.h"

namespace engine::ui {

struct UIFrame {
    Vector2 origin;     // screen pixels (y up) of the pivot
    Vector2 scale{1, 1};  // screen pixels per local unit
    Rect rect;          // local units

    Rect ScreenRect() const {
        const float x0 = origin.x + scale.x * rect.x, x1 = origin.x + scale.x * rect.xMax();
        const float y0 = origin.y + scale.y * rect.y, y1 = origin.y + scale.y * rect.yMax();
        return Rect::MinMax(std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1));
    }
    bool operator==(const UIFrame&) const = default;
};

}  // namespace engine::ui
