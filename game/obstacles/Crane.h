#pragma once
// A crane arm that, driven by its animations, waits, hooks a random cargo under its arm, carries it
// for unmountDelay seconds and drops it. Animation 0 is the short working sway, played once: its end
// (re)starts the drop routine, so a crane drops every frequency + animation 1 + animation 0 seconds
// and frequency sets the pace (a looping sway shorter than frequency would cancel every routine).
// Animation 1 is the hooking and carrying; its end plays animation 0 again. The drop routine keeps
// the answers to the computer-steered worm in fields, counting down one frame time per frame.
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/obstacles/Cargo.h"
#include "game/obstacles/Obstacle.h"

class Crane : public Obstacle {
public:
    static constexpr int kWorkAnimation = 0;
    static constexpr int kHookAnimation = 1;
    static constexpr float kDropTime = 0.6f;  // seconds a dropped cargo is reckoned deadly

    engine::Ref<engine::GameObject> mountPoint;  // where a hooked cargo hangs
    std::vector<engine::Ref<Cargo>> cargos;      // templates to choose from; at least one
    float frequency = 3;        // seconds of waiting before each hooking
    float speed = 1;            // gravity scale of a dropped cargo
    float timeToActivate = 0;   // the answer of TimeToActivate, kept by the drop routine
    float currAnimTime = 0;     // play time of the present animation (not used for timing)

    // Reads "PreDelay", "Speed", "Frequency". The body span is ignored by both queries.
    void ApplyParameter(const Parameter* p) override;
    float TimeToActivate(BodySpan /*myPos*/ = std::nullopt) override { return timeToActivate; }
    float TimeToDeactivate(BodySpan /*myPos*/ = std::nullopt) override { return timeToDeactivate; }

    void DoActivate();
    engine::Routine Play();  // the drop routine
    void PlaySFX();
    void UnmountCargo();

    bool isPlaying() const { return playing; }
    Cargo* hangingCargo() const { return currCargo.get(); }
    float unmountTime() const { return unmountDelay; }

    void Start() override;
    void Update() override;

protected:
    void StartCycle() override { Invoke(&Crane::DoActivate, preDelay); }

private:
    static constexpr float kCargoLandingRoom = 1;  // world units a landed cargo may slide or bounce aside
    static constexpr float kCargoFallRoom = 10;    // below kLowestY: a fast last frame's fall
    static void DeclareCargoPath(engine::Transform& cargo, const engine::GameObject& mount);
    void OnLoopComplete(const engine::AnimationEvent& e);

    engine::Ref<engine::Armature> anim;
    float unmountDelay = 1;  // seconds from hooking to dropping
    engine::Ref<Cargo> currCargo;
    engine::RoutineHandle coroutine;
    bool playing = false;
    float timer = 0;
    float timeToDeactivate = 0;
};
