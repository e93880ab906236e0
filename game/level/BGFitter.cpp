/*
 * Recomputes the sky picture's scale and position every frame from the current screen size and
 * camera, so a resize or zoom needs no notice.
 */
#include "game/level/BGFitter.h"

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

void BGFitter::Update() {
    if (!cam || !back || !cam->orthographic) return;
    const auto& sprite = back->sprite();
    if (!sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0 || sprite->pixelsPerUnit <= 0) return;
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    const float o = cam->orthographicSize;
    const float rw = sprite->rect.width, rh = sprite->rect.height, u = sprite->pixelsPerUnit;
    const float px = partOfScreen.x, py = partOfScreen.y;
    // Cover the band: fit the side that would otherwise leave a gap, overflow the other.
    const float s = rw / rh > (px * W) / (py * H) ? py * 2 * o / (rh / u) : px * (W / H) * 2 * o / (rw / u);
    engine::Transform& t = back->transform();
    t.SetLocalScale({s, s, s});
    const engine::Vector3 c = cam->transform().position();
    // Depth stays the picture's own; x and y follow the camera.
    engine::Vector3 p{c.x, c.y, t.position().z};
    // With a centred pivot, this puts the picture's bottom edge on the band's lower edge: for o =
    // 5 and py = 0.5, -5 + 10 * 0.5 = 0, the camera's height.
    if (align == Align::up) p.y = s * 0.5f * rh / u - o + 2 * o * (1 - py) + c.y;
    if (align == Align::down) p.y = o - s * 0.5f * rh / u - 2 * o * (1 - py) + c.y;
    t.SetPosition(p);
}
