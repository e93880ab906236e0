#pragma once
// A patch of floor spikes: up for onTime, sinking for 0.2 s, down for the rest of offTime, for ever.
// One countdown carries over every phase (it is never reset), so each phase starts from the
// overshoot of the one before. The armature's animation 3 is the resting pose, 1 the rise and 0
// the sinking; the rise lifts the spikes' trigger out of the ground and the sinking lowers it.
#include "engine/anim/Armature.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/obstacles/Obstacle.h"

class Spikes : public Obstacle {
public:
    static constexpr int kSinkAnimation = 0;
    static constexpr int kRiseAnimation = 1;
    static constexpr int kRestAnimation = 3;
    static constexpr float kSinkTime = 0.2f;  // seconds the sinking spikes still kill

    float onTime = 2;   // seconds up
    float offTime = 2;  // seconds from the start of sinking to the next rise, less one frame

    // Reads "PreDelay", "OffTime", "OnTime". The body span is ignored by all three queries.
    void ApplyParameter(const Parameter* p) override;
    float TimeToActivate(BodySpan myPos = std::nullopt) override;
    float TimeToDeactivate(BodySpan myPos = std::nullopt) override;

    void DoActivate();  // starts the cycle routine
    // A self-scheduling form of the cycle by delayed calls, for designers; play never starts it.
    void Show();
    void Hide();

    bool isHidden() const { return hided; }
    bool isStarted() const { return started; }

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    void StartCycle() override { DoActivate(); }

private:
    engine::Routine Cycle();
    void PlaySound();

    engine::Ref<engine::Armature> anim;
    float timer = 0;  // shared by every phase; never reset
    bool hided = true;
    bool started = false;
};
