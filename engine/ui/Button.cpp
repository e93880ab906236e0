/*
 * Pointer callbacks and SetInteractable update the flags, and each flag change ends in ApplyTint,
 * which turns them into one colour. Whether a release counts as a click is settled by the caller;
 * OnPointerClick only checks that the button can still act.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine::ui {

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Forgetting the press keeps the pressed colour from returning if the button is re-enabled
    // mid-hold.
    if (!on) pressed_ = false;
    ApplyTint();
}

void Button::ApplyTint() {
    if (Graphic* g = targetGraphic.get())
        g->tint = !interactable_ ? disabledColor : isPressed() ? pressedColor : normalColor;
}

void Button::OnDisable() {
    pressed_ = inside_ = false;
    ApplyTint();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable_) return;
    pressed_ = inside_ = true;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (interactable_ && isActiveAndEnabled()) onClick.Invoke();
}

void Button::OnPointerEnter(PointerEventData&) {
    inside_ = true;
    ApplyTint();
}

void Button::OnPointerExit(PointerEventData&) {
    inside_ = false;
    ApplyTint();
}

}  // namespace engine::ui
