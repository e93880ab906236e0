#pragma once
// A press-and-release button: a release over the button that took the press raises onClick. While
// held it tints its target graphic with the pressed colour; not interactable, the disabled colour.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine::ui {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler,
               public IPointerClickHandler, public IPointerEnterHandler, public IPointerExitHandler {
public:
    Event<> onClick;
    Ref<Graphic> targetGraphic;  // the graphic on this object when unset
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool isPressed() const { return pressed_ && inside_; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

private:
    void ApplyTint();
    bool interactable_ = true;
    bool pressed_ = false;
    bool inside_ = false;
};

}  // namespace engine::ui
