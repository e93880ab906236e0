#include "game/core/SuperButton.h"

#include "engine/core/GameObject.h"

namespace VexoTools::Common {

void SuperButton::Awake() { scale = transform().localScale(); }

void SuperButton::OnPointerDown(const PointerEvent& e) {
    scale = transform().localScale();
    transform().SetLocalScale(scale * kPressedScale);
    draggedDist = 0;
    startPos = e.position;
}

void SuperButton::OnBeginDrag(const PointerEvent& e) {
    if (DragReceiver* r = Receiver()) r->OnBeginDrag(e);
}

void SuperButton::OnDrag(const PointerEvent& e) {
    draggedDist += e.delta.magnitude();
    if (DragReceiver* r = Receiver()) r->OnDrag(e);
}

void SuperButton::OnEndDrag(const PointerEvent& e) {
    if (DragReceiver* r = Receiver()) r->OnEndDrag(e);
}

void SuperButton::OnPointerClick(const PointerEvent& e) {
    transform().SetLocalScale(scale);
    if (draggedDist <= kClickSlop && engine::Vector2::Distance(e.position, startPos) <= kClickSlop) onClick.Invoke();
}

void SuperButton::OnPointerExit() { transform().SetLocalScale(scale); }

}  // namespace VexoTools::Common
