/*
 * Holds a clamped value and size and expresses them as the handle's anchors, so the layout does
 * the actual placing. Dragging turns pointer movement into a value change, and SetValue then moves
 * the handle and tells listeners.
 */
#include "engine/ui/Scrollbar.h"

#include "engine/core/GameObject.h"

namespace engine::ui {
namespace {

bool Vertical(Scrollbar::Direction d) { return d == Scrollbar::Direction::BottomToTop || d == Scrollbar::Direction::TopToBottom; }
bool Reversed(Scrollbar::Direction d) { return d == Scrollbar::Direction::RightToLeft || d == Scrollbar::Direction::TopToBottom; }

}  // namespace

void Scrollbar::SetValueWithoutNotify(float v) {
    value_ = Mathf::Clamp01(v);
    PlaceHandle();
}

void Scrollbar::SetValue(float v) {
    const float old = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping, so pushing on past an end raises nothing.
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
    size_ = Mathf::Clamp01(s);
    PlaceHandle();
}

void Scrollbar::PlaceHandle() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    const float v = Reversed(direction) ? 1 - value_ : value_;
    // The handle travels only the part of the track it does not cover: size 0.2 at value 0.5 spans
    // 0.4 to 0.6. Reversed, value 0 spans 0.8 to 1.
    const float lo = v * (1 - size_), hi = lo + size_;
    const int axis = Vertical(direction) ? 1 : 0;
    Vector2 mn{0, 0}, mx{1, 1};
    (axis ? mn.y : mn.x) = lo;
    (axis ? mx.y : mx.x) = hi;
    h->SetAnchorMin(mn);
    h->SetAnchorMax(mx);
}

// Empty, but its presence makes the bar take the drag's start, which would otherwise go on to an
// object above.
void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& data) {
    RectTransform* h = handleRect.get();
    if (!interactable || !h) return;
    const Rect track = h->parentFrame().ScreenRect();
    const bool vertical = Vertical(direction);
    // The free travel in pixels: a track of 200 with size 0.2 leaves 160, so dragging 40 changes
    // the value by 0.25. A handle filling the track leaves none and cannot be dragged.
    const float length = (vertical ? track.height : track.width) * (1 - size_);
    if (length <= 0) return;
    float d = (vertical ? data.delta.y : data.delta.x) / length;
    if (Reversed(direction)) d = -d;
    SetValue(value_ + d);
}

}  // namespace engine::ui
