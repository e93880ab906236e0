#pragma once
// A pendulum blade driven by the armature's swing (animation 0; animation 1 is the idle pose). The
// axe knows nothing of the blade's geometry: its answers and its swishes come from the swing's play
// time against fixed instants. Each swing loop kills in two windows, 1.65-2.1 s and 3.7-4.15 s of
// its play time. It starts preDelay seconds after the level starts, whatever the worm's distance.
#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/core/Ref.h"
#include "game/obstacles/Obstacle.h"

class Axe : public Obstacle {
public:
    static constexpr int kSwingAnimation = 0;
    static constexpr int kIdleAnimation = 1;
    // Killing windows of the swing, seconds of its play time.
    static constexpr float kFirstStart = 1.65f, kFirstEnd = 2.1f;
    static constexpr float kSecondStart = 3.7f, kSecondEnd = 4.15f;

    // Reads "PreDelay" only. The body span is ignored by both queries.
    void ApplyParameter(const Parameter* p) override;
    float TimeToActivate(BodySpan myPos = std::nullopt) override;
    float TimeToDeactivate(BodySpan myPos = std::nullopt) override;

    void DoActivate();  // starts the swing

    float animTime() const { return currAnimTime; }

    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    void StartCycle() override { Invoke(&Axe::DoActivate, preDelay); }

private:
    void OnLoopComplete(const engine::AnimationEvent& e);
    void Swish();

    engine::Ref<engine::Armature> anim;
    bool waitingSFX1 = true;
    bool waitingSFX2 = true;
    float currAnimTime = 0;  // play time of the armature's most recent animation, seconds
};
