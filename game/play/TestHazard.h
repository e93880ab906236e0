#pragma once
// A plain killing zone for trying out levels before the real hazards exist: any worm whose collider
// touches its trigger dies (the worm's shield and immortality still apply). It never moves and has
// no timing, so the bot reads it as always dangerous.
#include "engine/core/Component.h"
#include "game/obstacles/Obstacle.h"

class TestHazard : public Obstacle {
public:
    TestHazard() = default;
    TestHazard(const TestHazard&) = default;

    float TimeToActivate(BodySpan myPos = std::nullopt) override;
    float TimeToDeactivate(BodySpan myPos = std::nullopt) override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;
};
