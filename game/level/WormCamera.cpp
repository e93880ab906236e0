#include "game/level/WormCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

using engine::Camera;
using engine::Vector3;

Camera* WormCamera::camera() const { return cam ? cam.get() : GetComponent<Camera>(); }

void WormCamera::Start() {
    // Size times width, then over height; the start position below scales the aspect by the size
    // instead, and the two may differ in the last bit.
    if (Camera* c = camera()) {
        minPos = c->orthographicSize * static_cast<float>(engine::Screen::width()) /
                 static_cast<float>(engine::Screen::height());
    }
    targetPos = transform().position();
    cam = GetComponent<Camera>();
    if (adjustPosAtStart && cam) {
        Vector3 p = transform().position();
        p.x = cam->aspect() * cam->orthographicSize;
        transform().SetPosition(p);
    }
}

void WormCamera::Update() {
    if (!target) return;
    const Vector3 here = transform().position();
    const Vector3 goal = target->transform().position() + shift;
    const float d = goal.x - here.x;
    // Inside the dead zone the goal stays where the camera is, so small steps back do not pull it.
    targetPos = (d > 0 || d < -2) ? goal : here;
    if (targetPos.x < minPos) targetPos.x = minPos;
    if (targetPos.x > maxPos) targetPos.x = maxPos;  // a level shorter than the view: the limit wins
    const float t = engine::Mathf::Clamp01(5 * engine::Time::deltaTime());
    transform().SetPosition(here + (targetPos - here) * t);
}
