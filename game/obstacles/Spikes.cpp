/*
 * Drives floor spikes with one coroutine that waits out the first delay and then repeats rising,
 * standing and sinking for as long as it runs. Cycle keeps the remaining phase time in timer and
 * the state in started and hided; TimeToActivate and TimeToDeactivate only read these, so each
 * flag has to change in the same step as its phase. Contact with a worm is handled apart from the
 * cycle, by the trigger.
 */
#include "game/obstacles/Spikes.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/Worm.h"

void Spikes::ApplyParameter(const Parameter* p) {
    if (!p) return;
    ApplyFloat(*p, "PreDelay", preDelay);
    ApplyFloat(*p, "OffTime", offTime);
    ApplyFloat(*p, "OnTime", onTime);
}

float Spikes::TimeToActivate(BodySpan) {
    if (!activated) return preDelay;
    // During the first delay timer holds what is left of it, and one whole offTime still follows:
    // 0.5 s left with an offTime of 2 gives 2.5.
    if (!started) return timer + offTime;
    if (hided) return timer > 0 ? timer : 0;
    return 0;
}

float Spikes::TimeToDeactivate(BodySpan) {
    // Sinking runs timer on from 0 to -kSinkTime, so the sum covers both phases: 0.5 left standing
    // gives 0.7, and -0.1 while sinking gives 0.1.
    return activated && started && !hided ? timer + kSinkTime : 0;
}

void Spikes::Start() {
    anim = GetComponent<engine::Armature>();
    if (engine::Armature* a = anim.get()) a->Play(kRestAnimation);
    FindPlayerTarget();
}

void Spikes::DoActivate() { StartCoroutine(Cycle()); }

engine::Routine Spikes::Cycle() {
    timer = preDelay;
    while (timer > 0) {
        timer -= engine::Time::deltaTime();
        co_await engine::NextFrame();
    }
    started = true;
    co_await engine::NextFrame();
    for (;;) {
        // After a sinking timer is about -0.2, so an offTime of 2 leaves about 1.8 s hidden.
        timer += offTime;
        while (timer > 0) {
            timer -= engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
        hided = false;
        PlaySound();
        if (engine::Armature* a = anim.get()) a->Play(kRiseAnimation, 1);
        timer += onTime;
        while (timer > 0) {
            timer -= engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
        PlaySound();
        if (engine::Armature* a = anim.get()) a->Play(kSinkAnimation, 1);
        while (timer > -kSinkTime) {
            timer -= engine::Time::deltaTime();
            co_await engine::NextFrame();
        }
        hided = true;
        co_await engine::NextFrame();
    }
}

void Spikes::Show() {
    PlaySound();
    if (engine::Armature* a = anim.get()) a->Play(kRiseAnimation, 1);
    // Show and Hide book each other, so one call keeps the pair going; timer, started and hided
    // are not touched.
    Invoke(&Spikes::Hide, onTime);
}

void Spikes::Hide() {
    PlaySound();
    if (engine::Armature* a = anim.get()) a->Play(kSinkAnimation, 1);
    Invoke(&Spikes::Show, offTime);
}

void Spikes::PlaySound() {
    // Loudness falls with the distance from the camera; far spikes stay silent.
    SFXLibrary* library = SFXLibrary::instance;
    engine::Camera* camera = engine::Camera::main();
    if (!library || library->spikesSFX.empty() || !camera) return;
    // Only the horizontal distance counts: 1 at 0 units, 0.25 at 3, and below the 0.1 cut-off
    // beyond 9.
    float v = 1 / (std::abs(camera->transform().position().x - transform().position().x) + 1);
    if (v < 0.1f) v = 0;
    SFXPlayer::Instance()->Play(library->spikesSFX.front(), false, false, v);
}

void Spikes::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    if (Worm* worm = other->gameObject()->GetComponentInParent<Worm>()) worm->Die();
}
