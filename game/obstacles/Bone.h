#pragma once
// A thrown bone: at its start it leaves its parent and flies a ballistic arc, `maxHeight` above the
// throwing point at flighttime / 2, back at the throwing height after flighttime, 95 % of the way to
// where the worm stood at the throw. It kills a worm it touches; its first solid contact strips its
// colliders, so it falls through everything, harmless, and is destroyed below y = -5.
// Needs a dynamic body, a solid collider that meets the ground and a trigger that meets the worm.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"

class Bone : public engine::Component {
public:
    Bone() = default;
    Bone(const Bone& other) : engine::Component(other), flighttime(other.flighttime) {}

    float flighttime = 4;  // seconds from the throw to landing at the height of the throw

    static constexpr float rotSpeed = 2;     // turns per second
    static constexpr float maxHeight = 3.5f;  // world units above the throwing point
    static constexpr float kLeaveY = -5;

    bool isUsed() const { return used; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Ref<engine::Rigidbody2D> rb;
    bool used = false;  // has killed
};
