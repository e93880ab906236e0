#include "game/play/TimeInhibitor.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"

// The scale is set only when the key toggles, so a pause that stops time is not undone each frame.
void TimeInhibitor::Update() {
    if (!engine::Input::GetKeyDown("i")) return;
    inhibit = !inhibit;
    engine::Time::SetTimeScale(inhibit ? inhibitedScale : 1.0f);
}
