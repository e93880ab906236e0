#pragma once
// A mole's projectile: flies straight to the left along its own axes at `speed` and kills the first
// worm it touches, then flies on harmless. It leaves the level (and is destroyed) past x = -10.
// Needs a kinematic body so that its trigger meets the worm's pose colliders.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

class Bullet : public engine::Component {
public:
    Bullet() = default;
    Bullet(const Bullet& other) : engine::Component(other), speed(other.speed) {}

    float speed = 2;  // world units per second, scaled time

    bool isUsed() const { return used; }

    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    static constexpr float kLeaveX = -10;

private:
    void DeclareFlight(engine::Transform& t);

    bool used = false;      // has killed
    bool declared = false;  // its flight's bounds, once, at its first move
};
