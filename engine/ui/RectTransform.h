#pragma once
// A UI rectangle placed inside its parent's rectangle: anchors (fractions of the parent), a pivot
// (fraction of itself), the pivot's offset from the anchors and the size beyond the anchors, in
// reference units. The object's local scale scales it about its pivot, children included.
// The values are set through the setters, so that the UI's cached layout hears of every change.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Rect.h"
#include "engine/ui/UIFrame.h"

namespace engine::ui {

class Canvas;

class RectTransform : public Component {
public:
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }  // pivot relative to the anchors' reference point
    Vector2 sizeDelta() const { return sizeDelta_; }                // size minus the anchors' span
    void SetAnchorMin(Vector2 v) { Set(anchorMin_, v); }
    void SetAnchorMax(Vector2 v) { Set(anchorMax_, v); }
    void SetAnchors(Vector2 min, Vector2 max) {
        Set(anchorMin_, min);
        Set(anchorMax_, max);
    }
    void SetPivot(Vector2 v) { Set(pivot_, v); }
    void SetAnchoredPosition(Vector2 v) { Set(anchoredPosition_, v); }
    void SetSizeDelta(Vector2 v) { Set(sizeDelta_, v); }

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

private:
    void Set(Vector2& field, Vector2 v);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_;
    Vector2 sizeDelta_{100, 100};
};

}  // namespace engine::ui
