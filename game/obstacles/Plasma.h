#pragma once
// An energy projectile: moves and kills as a Bullet, and flashes its ray while it flies: off for
// rayOffTime, then on for rayOnTime showing the ray pictures in turn, rayFrameTime each, and so on.
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/obstacles/Bullet.h"

class Plasma : public Bullet {
public:
    Plasma() = default;
    Plasma(const Plasma& other)
        : Bullet(other), ray(other.ray), sprites(other.sprites), rayOffTime(other.rayOffTime) {}

    engine::Ref<engine::SpriteRenderer> ray;                   // shown only while the ray is on
    std::vector<std::shared_ptr<const engine::Sprite>> sprites;  // ray pictures, at least one
    float rayOffTime = 2;                                      // seconds the ray stays off

    static constexpr float rayOnTime = 0.2f;     // seconds the ray stays on
    static constexpr float rayFrameTime = 0.05f;  // seconds per ray picture

    void Start() override;

private:
    engine::Routine Ray();
};
