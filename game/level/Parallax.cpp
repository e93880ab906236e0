/*
 * Start records where this object and the camera stand, and Update derives x from those records,
 * so rounding does not accumulate.
 */
#include "game/level/Parallax.h"

#include "engine/core/Transform.h"

void Parallax::Start() {
    startPos = transform().position();
    if (cam) camStartPos = cam->transform().position();
}

void Parallax::Update() {
    if (!cam) return;
    const float x = startPos.x + depth * (cam->transform().position().x - camStartPos.x);
    transform().SetPosition({x, startPos.y, startPos.z});
}
