#pragma once
// The pointer events a component can take, one interface each. An event goes to the first object
// from the hit object upwards that has a component taking it, so a button inside a scroll view
// takes presses and clicks while drags go on to the scroll view.
#include "engine/ui/PointerEventData.h"

namespace engine::ui {

#define INCHWORM_POINTER_HANDLER(Name, Method)            \
    class Name {                                          \
    public:                                               \
        virtual void Method(PointerEventData& data) = 0;  \
                                                          \
    protected:                                            \
        ~Name() = default;                                \
    };

INCHWORM_POINTER_HANDLER(IPointerEnterHandler, OnPointerEnter)
INCHWORM_POINTER_HANDLER(IPointerExitHandler, OnPointerExit)
INCHWORM_POINTER_HANDLER(IPointerDownHandler, OnPointerDown)
INCHWORM_POINTER_HANDLER(IPointerUpHandler, OnPointerUp)
INCHWORM_POINTER_HANDLER(IPointerClickHandler, OnPointerClick)
INCHWORM_POINTER_HANDLER(IBeginDragHandler, OnBeginDrag)
INCHWORM_POINTER_HANDLER(IDragHandler, OnDrag)
INCHWORM_POINTER_HANDLER(IEndDragHandler, OnEndDrag)
INCHWORM_POINTER_HANDLER(IScrollHandler, OnScroll)

#undef INCHWORM_POINTER_HANDLER

}  // namespace engine::ui
