#pragma once
// A small obstacle kind for the tests: it watches the player's worm, starts its cycle with a
// delayed DoActivate, reads "PreDelay", "Activation Dist" and "BulletSpeed", and keeps a projectile
// template as an inactive child.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/obstacles/Obstacle.h"

class TestProjectile : public engine::Component {
public:
    float speed = 1;
};

class TestObstacle : public Obstacle {
public:
    engine::Ref<TestProjectile> bulletTemplate;
    bool firstWorm = false;          // take the first worm found instead of the player's
    std::vector<float> cycleStarts;  // scaled time of each DoActivate

    void Start() override {
        if (firstWorm)
            FindFirstTarget();
        else
            FindPlayerTarget();
    }
    void ApplyParameter(const Parameter* p) override {
        if (!p) return;
        ApplyFloat(*p, "PreDelay", preDelay);
        ApplyFloat(*p, "Activation Dist", activationDistance);
        if (TestProjectile* b = bulletTemplate.get()) ApplyFloat(*p, "BulletSpeed", b->speed);
    }
    void DoActivate() { cycleStarts.push_back(engine::Time::time()); }

protected:
    void StartCycle() override { Invoke(&TestObstacle::DoActivate, preDelay); }
};
