/*
 * Keeps content, scroll bars and listeners in agreement on one scroll position. Drags and the
 * wheel go through MoveContent, bars through SetNormalizedPosition, and both end in
 * UpdateScrollbars, which sets the bars and raises onValueChanged. The position is not stored as
 * the truth but measured from the screen rectangles of view and content. syncing_ breaks the loop
 * in which setting a bar would move the content again.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

Rect ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v->GetScreenRect();
    if (auto* own = GetComponent<RectTransform>()) return own->GetScreenRect();
    return {};
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content.get();
    if (!c) return {0, 0};
    const Rect view = ViewRect(), r = c->GetScreenRect();
    auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
        const float room = contentSize - viewSize;
        // Without overflow there is nothing to divide by, so the position snaps to one end.
        if (room <= 0) return viewMin > contentMin ? 1.0f : 0.0f;
        // A view from 0 to 100 over content starting at -50 and 300 long has room 200, so the
        // position is 50 / 200 = 0.25.
        return (viewMin - contentMin) / room;
    };
    return {axis(view.x, view.width, r.x, r.width), axis(view.y, view.height, r.y, r.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c || syncing_) return;  // a bar following the content calls back; the content is there already
    const Rect view = ViewRect(), r = c->GetScreenRect();
    Vector2 d;
    // The inverse of normalizedPosition: 0.25 with room 200 puts the content's left edge 50 pixels
    // before the view's. An axis that does not overflow gets no shift.
    if (r.width > view.width) d.x = (view.x - Mathf::Clamp01(p.x) * (r.width - view.width)) - r.x;
    if (r.height > view.height) d.y = (view.y - Mathf::Clamp01(p.y) * (r.height - view.height)) - r.y;
    const UIFrame pf = c->parentFrame();
    Vector2 a = c->anchoredPosition();
    if (pf.scale.x != 0) a.x += d.x / pf.scale.x;
    if (pf.scale.y != 0) a.y += d.y / pf.scale.y;
    c->SetAnchoredPosition(a);
    UpdateScrollbars();
}

void ScrollRect::MoveContent(Vector2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    const UIFrame pf = c->parentFrame();
    Vector2 a = c->anchoredPosition();
    if (horizontal && pf.scale.x != 0) a.x += delta.x / pf.scale.x;
    if (vertical && pf.scale.y != 0) a.y += delta.y / pf.scale.y;
    c->SetAnchoredPosition(a);
    // The content is moved freely first, then measured and pulled back: a view of 100 over content
    // 300 long that was dragged to -220 reads 1.1, is clamped to 1 and returns to -200.
    const Vector2 n = normalizedPosition();
    SetNormalizedPosition({Mathf::Clamp01(n.x), Mathf::Clamp01(n.y)});
}

void ScrollRect::UpdateScrollbars() {
    RectTransform* c = content.get();
    if (!c || syncing_) return;
    syncing_ = true;
    const Rect view = ViewRect(), r = c->GetScreenRect();
    const Vector2 n = normalizedPosition();
    if (Scrollbar* h = horizontalScrollbar.get()) {
        h->SetSize(r.width > 0 ? std::min(1.0f, view.width / r.width) : 1);
        h->SetValue(n.x);
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        v->SetSize(r.height > 0 ? std::min(1.0f, view.height / r.height) : 1);
        v->SetValue(n.y);
    }
    // Cleared before the event, so a listener may scroll the content itself.
    syncing_ = false;
    if (n.x != lastNormalized_.x || n.y != lastNormalized_.y) {
        // Stored before the event, so a nested update at the same position does not raise it
        // again.
        lastNormalized_ = n;
        onValueChanged.Invoke(n);
    }
}

void ScrollRect::Start() {
    // Guards against adding the listeners twice should Start run again.
    if (!hooked_) {
        hooked_ = true;
        // Bound by method, so a copied scroll view's bars follow the copy and a gone view is skipped.
        if (Scrollbar* h = horizontalScrollbar.get()) h->onValueChanged.AddListener(this, &ScrollRect::SetHorizontalNormalizedPosition);
        if (Scrollbar* v = verticalScrollbar.get()) v->onValueChanged.AddListener(this, &ScrollRect::SetVerticalNormalizedPosition);
    }
    UpdateScrollbars();
}

void ScrollRect::LateUpdate() {
    // A drag updates the bars through MoveContent, so this is for changes made elsewhere, such as
    // content that grew.
    if (!dragging_) UpdateScrollbars();
}

void ScrollRect::OnBeginDrag(PointerEventData&) { dragging_ = true; }
void ScrollRect::OnDrag(PointerEventData& data) { MoveContent(data.delta); }
void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    UpdateScrollbars();
}

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* c = content.get();
    if (!c) return;
    // MoveContent takes pixels and divides by the scale again, so the notches are scaled up here:
    // at scale 2, one notch up with sensitivity 20 is -40 pixels, or 20 units down.
    const float s = c->parentFrame().scale.y;
    // A wheel turned up shows what lies above: the content moves down.
    MoveContent({-data.scrollDelta.x * scrollSensitivity * s, -data.scrollDelta.y * scrollSensitivity * s});
}

}  // namespace engine::ui
