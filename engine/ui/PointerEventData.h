#pragma once
// What a pointer event tells its handler. Positions are screen pixels from the lower-left corner.
#include "engine/core/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

struct PointerEventData {
    Vector2 position;
    Vector2 pressPosition;     // where the present press began
    Vector2 delta;             // movement since the last frame
    Vector2 scrollDelta;       // wheel notches; y > 0 scrolls up
    GameObject* pointerPress = nullptr;  // the object that took the press, if any
    bool dragging = false;
    bool eligibleForClick = false;
};

}  // namespace engine::ui
