/*
 * Turns the armature's play time into the axe's danger forecast and its two swishes. Start plays
 * the idle pose, and the cycle hook later calls DoActivate for the swing. Update copies the play
 * time first, and the queries and sound checks read that copy. Killing goes by trigger contact
 * alone and consults none of these times.
 */
#include "game/obstacles/Axe.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/Worm.h"

namespace {

constexpr int kSwishClips = 4;  // a swish is one of the first clips of the library's axe list

}  // namespace

void Axe::ApplyParameter(const Parameter* p) {
    if (!p) return;
    ApplyFloat(*p, "PreDelay", preDelay);
}

float Axe::TimeToActivate(BodySpan) {
    const float t = currAnimTime;
    // Up to 2.2 s the answer aims at the first window, later at the second: t = 1 gives 0.65, t =
    // 2.5 gives 1.2. The clamp turns a start already passed into 0.
    return std::clamp(t < 2.2f ? kFirstStart - t : kSecondStart - t, 0.0f, kFirstStart);
}

float Axe::TimeToDeactivate(BodySpan) {
    const float t = currAnimTime;
    if (t > 3.75f) return std::clamp(kSecondEnd - t, 0.0f, 4.0f);
    // At t = 1.8 this leaves 0.3 s of the first window.
    if (t > kFirstStart && t <= kFirstEnd) return std::clamp(kFirstEnd - t, 0.0f, 4.0f);
    return 0;
}

void Axe::Start() {
    activationDistance = -1;  // the swing starts with the level, wherever the worm is
    anim = GetComponent<engine::Armature>();
    if (engine::Armature* a = anim.get()) {
        a->Play(kIdleAnimation);
        a->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Axe::OnLoopComplete);
    }
    FindPlayerTarget();
}

void Axe::Update() {
    if (engine::Armature* a = anim.get()) currAnimTime = a->playTime();
    Obstacle::Update();
    const float t = currAnimTime;
    // The first swish is rearmed past 2.1 s, when its range of 1.3 to 2.0 s is over, so it sounds
    // again only in the next loop.
    if (waitingSFX1) {
        if (t > 1.3f && t < 2.0f) {
            Swish();
            waitingSFX1 = false;
        }
    } else if (t > 2.1f) {
        waitingSFX1 = true;
    }
    // This condition holds until the loop ends, so rearming is left to OnLoopComplete; done here,
    // it would repeat the swish every frame.
    if (waitingSFX2 && t > 3.5f) {
        Swish();
        waitingSFX2 = false;
    }
}

void Axe::DoActivate() {
    if (engine::Armature* a = anim.get()) a->Play(kSwingAnimation);
}

void Axe::OnLoopComplete(const engine::AnimationEvent& e) {
    if (e.animationIndex == kSwingAnimation) waitingSFX2 = true;
}

void Axe::Swish() {
    // Loudness falls with the watched worm's distance; far axes stay silent.
    SFXLibrary* library = SFXLibrary::instance;
    engine::GameObject* watched = target.get();
    if (!library || library->axeSFX.empty() || !watched) return;
    const int n = std::min(kSwishClips, static_cast<int>(library->axeSFX.size()));
    float v = 1 / (engine::Vector3::Distance(watched->transform().position(), transform().position()) + 1);
    // Distance 4 gives 0.2; beyond 9 units the value falls below 0.1 and becomes 0.
    if (v < 0.1f) v = 0;
    SFXPlayer::Instance()->Play(library->axeSFX[static_cast<size_t>(engine::Random::Range(0, n))], false, false, v);
}

void Axe::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other) return;
    if (Worm* worm = other->gameObject()->GetComponentInParent<Worm>()) worm->Die();
}
