/*
 * Tells a click from a scroll by how far the pointer moves between press and release. A press
 * shrinks the button and restarts the measurement, drags add to it while being forwarded, and the
 * click event restores the size and tests the result.
 */
#include "game/core/SuperButton.h"

#include "engine/core/GameObject.h"

namespace VexoTools::Common {

void SuperButton::Awake() { scale = transform().localScale(); }

void SuperButton::OnPointerDown(engine::ui::PointerEventData& e) {
    scale = transform().localScale();
    transform().SetLocalScale(scale * kPressedScale);
    draggedDist = 0;
    startPos = e.position;
}

void SuperButton::OnBeginDrag(engine::ui::PointerEventData& e) {
    if (engine::ui::ScrollRect* r = dragReceiver.get()) r->OnBeginDrag(e);
}

void SuperButton::OnDrag(engine::ui::PointerEventData& e) {
    draggedDist += e.delta.magnitude();
    if (engine::ui::ScrollRect* r = dragReceiver.get()) r->OnDrag(e);
}

void SuperButton::OnEndDrag(engine::ui::PointerEventData& e) {
    if (engine::ui::ScrollRect* r = dragReceiver.get()) r->OnEndDrag(e);
}

void SuperButton::OnPointerClick(engine::ui::PointerEventData& e) {
    transform().SetLocalScale(scale);
    // The summed path catches a drag that returns to its start: 6 units out and 6 back make 12, so
    // no click, although the distance is 0.
    if (draggedDist <= kClickSlop && engine::Vector2::Distance(e.position, startPos) <= kClickSlop) onClick.Invoke();
}

void SuperButton::OnPointerExit(engine::ui::PointerEventData&) { transform().SetLocalScale(scale); }

}  // namespace VexoTools::Common
