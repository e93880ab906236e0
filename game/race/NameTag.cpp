#include "game/race/NameTag.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

void NameTag::LateUpdate() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !target || !label) return;
    const engine::Vector3 at = camera->WorldToScreenPoint(target->transform().position() + offset);
    label->SetPosition({at.x, at.y});
    // A worm at the screen's edge (the start line) keeps its whole name on screen.
    const engine::Rect r = label->GetScreenRect();
    const float width = static_cast<float>(engine::Screen::width());
    float shift = 0;
    if (r.xMin() < 0) shift = -r.xMin();
    else if (r.xMax() > width) shift = width - r.xMax();
    if (shift != 0) label->SetPosition({at.x + shift, at.y});
}
