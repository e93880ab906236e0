#include "game/core/SuperButton.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

// engine/ui/ScrollRect.cpp calls this without seeing its definition (in Engine.h); until it does,
// the instance it needs comes from here.
template engine::RectTransform* engine::Component::GetComponent<engine::RectTransform>() const;

namespace VexoTools::Common {

void SuperButton::Awake() { scale = transform().localScale(); }

void SuperButton::OnPointerDown(engine::PointerEventData& e) {
    scale = transform().localScale();
    transform().SetLocalScale(scale * kPressedScale);
    draggedDist = 0;
    startPos = e.position;
}

void SuperButton::OnBeginDrag(engine::PointerEventData& e) {
    if (engine::ScrollRect* r = dragReceiver.get()) r->OnBeginDrag(e);
}

void SuperButton::OnDrag(engine::PointerEventData& e) {
    draggedDist += e.delta.magnitude();
    if (engine::ScrollRect* r = dragReceiver.get()) r->OnDrag(e);
}

void SuperButton::OnEndDrag(engine::PointerEventData& e) {
    if (engine::ScrollRect* r = dragReceiver.get()) r->OnEndDrag(e);
}

void SuperButton::OnPointerClick(engine::PointerEventData& e) {
    transform().SetLocalScale(scale);
    if (draggedDist <= kClickSlop && engine::Vector2::Distance(e.position, startPos) <= kClickSlop) onClick.Invoke();
}

void SuperButton::OnPointerExit(engine::PointerEventData&) { transform().SetLocalScale(scale); }

}  // namespace VexoTools::Common
