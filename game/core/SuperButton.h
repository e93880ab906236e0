#pragma once
// A press-and-release button that can sit inside a scroll view: it shrinks while pressed, passes
// drags on to the scroll view, and clicks only when the pointer has hardly moved. Taking the drags
// itself keeps the UI from cancelling its press; the click test below decides instead.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/ScrollRect.h"

namespace VexoTools::Common {

class SuperButton : public engine::Component, public engine::ui::IPointerDownHandler, public engine::ui::IPointerClickHandler,
                    public engine::ui::IPointerExitHandler, public engine::ui::IBeginDragHandler, public engine::ui::IDragHandler,
                    public engine::ui::IEndDragHandler {
public:
    static constexpr float kPressedScale = 0.9f;
    static constexpr float kClickSlop = 10.0f;  // screen units of drag or drift that still click

    engine::Event<> onClick;                     // designer-set
    engine::Ref<engine::ui::ScrollRect> dragReceiver;  // designer-set
    engine::Vector2 startPos;
    float draggedDist = 0;
    engine::Vector3 scale{1, 1, 1};

    void Awake() override;
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
    void OnEndDrag(engine::ui::PointerEventData& e) override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;  // released over the button
    void OnPointerExit(engine::ui::PointerEventData& e) override;
};

}  // namespace VexoTools::Common
