#pragma once
// The one place where the UI reads the input module: the frame's pointer (the first touch, else
// the left mouse button) and, for the focused input field, the typed text and editing keys.
// Keys never make a pointer press, so Space and Up taps cannot click.
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace engine::ui {

class InputBridge {
public:
    static PointerState Pointer();
    static void Feed(InputField& field);
};

}  // namespace engine::ui
