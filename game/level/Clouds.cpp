/*
 * Measures the view and the sprites once in Start, then moves the group each frame and wraps it
 * round the camera using those measures.
 */
#include "game/level/Clouds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"

void Clouds::Start() {
    if (cam) {
        // orthographicSize is half the view's height, so times the aspect ratio it gives half the
        // width.
        width = cam->orthographicSize * static_cast<float>(engine::Screen::width()) /
                static_cast<float>(engine::Screen::height());
    }
    for (engine::SpriteRenderer* r : gameObject()->GetComponentsInChildren<engine::SpriteRenderer>()) {
        const auto& s = r->sprite();
        if (!s || s->rect.width <= 0 || s->pixelsPerUnit <= 0) continue;
        const float p = s->pivot.x, w = s->rect.width, u = s->pixelsPerUnit;
        // The pivot is in pixels: at 25 of 100, with 100 pixels per unit, the reach is 0.75 right
        // and 0.25 left.
        right = std::max(right, (1 - p / w) * w / u);
        left = std::max(left, (p / w) * w / u);
    }
}

void Clouds::Update() {
    engine::Transform& t = transform();
    const float step = -speed * engine::Time::deltaTime();
    float c = 1, sn = 0;
    t.RotationCosSin(c, sn);  // kept with the pose: no sine and cosine per cloud and frame
    t.Translate({step * c, step * sn, 0});
    if (!cam) return;
    const float camX = cam->transform().position().x;
    engine::Vector3 p = t.position();
    // With width 8, reaches of 2 and the camera at 0, the group leaves below -11 and re-enters at
    // 11.
    if (p.x + right + 1 < camX - width) {
        p.x = camX + width + left + 1;
        t.SetPosition(p);
    }
}
