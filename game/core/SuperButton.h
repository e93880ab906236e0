#pragma once
// A press-and-release button that can sit inside a scroll view: it shrinks while pressed, passes
// drags on to the scroll view, and clicks only when the pointer has hardly moved.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "game/core/DragReceiver.h"

namespace VexoTools::Common {

class SuperButton : public engine::Component {
public:
    static constexpr float kPressedScale = 0.9f;
    static constexpr float kClickSlop = 10.0f;  // screen units of drag or drift that still click

    engine::Event<> onClick;                      // designer-set
    engine::Ref<engine::Component> dragReceiver;  // a DragReceiver, designer-set
    engine::Vector2 startPos;
    float draggedDist = 0;
    engine::Vector3 scale{1, 1, 1};

    void Awake() override;
    void OnPointerDown(const PointerEvent& e);
    void OnBeginDrag(const PointerEvent& e);
    void OnDrag(const PointerEvent& e);
    void OnEndDrag(const PointerEvent& e);
    void OnPointerClick(const PointerEvent& e);  // released over the button
    void OnPointerExit();

private:
    DragReceiver* Receiver() const { return dynamic_cast<DragReceiver*>(dragReceiver.get()); }
};

}  // namespace VexoTools::Common
