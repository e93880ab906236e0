/*
 * Converts between world units and screen pixels, using the camera's position, its half height and
 * the current screen size. Enabled cameras sit in a shared list in the order they were enabled,
 * and main() chooses from it.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"

namespace engine {

Camera* Camera::main() {
    for (Camera* c : enabled_)
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return enabled_.empty() ? nullptr : enabled_.front();
}

void Camera::OnEnable() { enabled_.push_back(this); }
void Camera::OnDisable() { std::erase(enabled_, this); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }
float Camera::aspect() const { return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()); }

// With orthographicSize 5 on a 1920 x 1080 screen the view is 10 units high and about 17.78 wide,
// centred on the camera.
Rect Camera::ViewRect() const {
    const Vector3 p = transform().position();
    const float h = 2 * orthographicSize, w = h * aspect();
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect v = ViewRect();
    // One scale serves both axes, because the view's width is its height times the screen's
    // aspect.
    const float k = v.height / static_cast<float>(Screen::height());  // world units per pixel
    return {v.x + screen.x * k, v.y + screen.y * k, transform().position().z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Rect v = ViewRect();
    const float k = static_cast<float>(Screen::height()) / v.height;  // pixels per world unit
    return {(world.x - v.x) * k, (world.y - v.y) * k, world.z - transform().position().z};
}

}  // namespace engine
