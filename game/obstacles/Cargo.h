#pragma once
// A load that a crane hangs on its hook and drops. It hangs kinematic and kills a worm it touches;
// released, it falls with the crane's gravity scale; its first solid hit makes it harmless, blinks
// it out within about a second and removes it. A cargo that falls past y = -10 is removed too.
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

class Cargo : public engine::Component {
public:
    static constexpr float kLowestY = -10;  // world units; below it the cargo is gone

    float speed = 1;  // gravity scale once released; the crane overwrites it

    void Unmount();  // falls from now on
    engine::Routine Blink();
    bool isSafe() const { return safe; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

private:
    engine::Rigidbody2D* Body();
    void PlaySound();

    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<engine::SpriteRenderer> sr;
    bool safe = false;
};
