#pragma once
// A UI rectangle placed inside its parent's rectangle: anchors (fractions of the parent), a pivot
// (fraction of itself), the pivot's offset from the anchors and the size beyond the anchors, in
// reference units. The object's local scale scales it about its pivot, children included.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/ui/UIFrame.h"

namespace engine::ui {

class Canvas;

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;      // pivot relative to the anchors' reference point
    Vector2 sizeDelta{100, 100};   // size minus the anchors' span

    // This rectangle's frame given its parent's.
    UIFrame Place(const UIFrame& parent) const;
    UIFrame frame() const;         // through the ancestors up to the canvas
    UIFrame parentFrame() const;
    Rect rect() const { return frame().rect; }           // local units, pivot at (0, 0)
    Rect GetScreenRect() const { return frame().ScreenRect(); }  // screen pixels, y up
    Canvas* canvas() const;        // the canvas above (or on) this object
    // The pivot's screen point: what a UI element's world position is. Setting it moves the
    // anchored position so the pivot lands there.
    Vector2 position() const { return frame().origin; }
    void SetPosition(Vector2 screen);
};

}  // namespace engine::ui
