#pragma once
// What a SuperButton passes drags on to (the scroll view it sits in), and the pointer data it gets
// from the UI layer: screen positions and the movement since the previous pointer event.
#include "engine/core/Math.h"

namespace VexoTools::Common {

struct PointerEvent {
    engine::Vector2 position;  // screen units
    engine::Vector2 delta;     // movement since the previous event of this pointer
};

class DragReceiver {
public:
    virtual ~DragReceiver() = default;
    virtual void OnBeginDrag(const PointerEvent& e) = 0;
    virtual void OnDrag(const PointerEvent& e) = 0;
    virtual void OnEndDrag(const PointerEvent& e) = 0;
};

}  // namespace VexoTools::Common
