/*
 * Polls input once per frame; several presses beginning in the same frame still raise the event
 * once.
 */
#include "game/meta/AnyPress.h"

#include "engine/input/Input.h"

void AnyPress::Update() {
    using engine::Input;
    if (Input::WormTapDown() || Input::GetMouseButtonDown(1) || Input::GetMouseButtonDown(2) || !Input::firstKeyDown().empty())
        onPress.Invoke();
}
