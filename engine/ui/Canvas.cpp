/*
 * Turns the screen size into one uniform scale and a centred root frame, from which the rest of a
 * canvas's tree is laid out. Canvases register themselves while enabled, and DrawOrder sorts a
 * copy of that list, so callers can loop over it while canvases come and go.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"

namespace engine::ui {

float Canvas::scaleFactor() const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1;
    const float sx = static_cast<float>(Screen::width()) / std::max(1.0f, referenceResolution.x);
    const float sy = static_cast<float>(Screen::height()) / std::max(1.0f, referenceResolution.y);
    switch (screenMatchMode) {
        case ScreenMatchMode::FitInside: return std::min(sx, sy);
        case ScreenMatchMode::FillScreen: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float m = Mathf::Clamp01(matchWidthOrHeight);
            // Blending logarithms treats doubling and halving evenly: with sx 2, sy 1 and m 0.5
            // the scale is about 1.41, not 1.5.
            return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), m));
        }
    }
    return 1;
}

UIFrame Canvas::RootFrame() const {
    const float s = scaleFactor();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // At 3840x2160 and scale 2, the rectangle starts at (-960, -540) and measures 1920x1080 units.
    return {{w * 0.5f, h * 0.5f}, {s, s}, {-w * 0.5f / s, -h * 0.5f / s, w / s, h / s}};
}

std::vector<Canvas*> Canvas::DrawOrder() {
    std::vector<Canvas*> order = enabled_;
    std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return order;
}

void Canvas::OnEnable() { enabled_.push_back(this); }
void Canvas::OnDisable() { std::erase(enabled_, this); }

}  // namespace engine::ui
