#pragma once
// The rolling boulder. It waits one full turn to the right of where it was placed and, once active,
// rolls to the left by spinning on the ground, with a rolling sound, while the level controller
// shows a warning sign; the sign is released once the worm is 2 units past it. It kills a worm it
// touches at any time. A rock inside the stretch of a tank ride is removed when the level starts.
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/MyAudioSource.h"
#include "game/obstacles/Obstacle.h"

class Worm;

class Rock : public Obstacle {
public:
    Rock() = default;
    Rock(const Rock& other) : Obstacle(other), speed(other.speed), setup(other.setup) {}

    float speed = 4;    // world units per second of rolling
    bool setup = true;  // wait one turn (2 pi radius) right of the placed position
    float rotSpeed = 0;  // turns per second, speed / (2 pi radius), computed at start

    static constexpr float radius = 2.17f;     // world units
    static constexpr float kTurn = 6.2831855f;  // 2 pi
    static constexpr float kSignReleaseGap = 2;  // the worm this far right of the rock releases the sign
    static constexpr float kLeaveX = -10;

    bool isRunning() const { return run; }
    engine::Vector3 placedPosition() const { return safePos; }

    // Removes the rock when an active tank ride ends more than 1 unit right of its placed position.
    void Activate() override;
    // "Activation Dist", "Speed".
    void ApplyParameter(const Parameter* p) override;
    void DoActivate();

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    void StartCycle() override;

private:
    void DeclarePath();

    engine::Ref<engine::Rigidbody2D> rb;
    engine::Ref<Worm> worm;             // watched for releasing the sign
    engine::Ref<MyAudioSource> myPlayer;  // the rolling sound
    engine::Vector3 safePos;            // the placed position
    bool run = false;
    bool signHided = false;
    bool removed = false;  // covered by the tank ride: goes at the end of the frame, does nothing more
};
