#include "game/race/NameTag.h"

#include "engine/render/Camera.h"

void NameTag::LateUpdate() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera || !target || !label) return;
    const engine::Vector3 at = camera->WorldToScreenPoint(target->transform().position() + offset);
    label->SetPosition({at.x, at.y});
}
