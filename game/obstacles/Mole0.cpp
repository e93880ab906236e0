/*
 * Runs the mole's shooting cycle as a chain of animation events and timed calls, and answers the
 * danger queries from the shots in flight. DoActivate starts the shooting animation; its start
 * event schedules Shoot, its end leads to the idle loop, and the end of an idle loop schedules
 * Play, which shoots again. Hide breaks that chain and leads to the object's destruction. Shoot
 * appends to `bullets`, which the three queries prune before reading.
 */
#include "game/obstacles/Mole0.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SFXPlayer.h"
#include "game/obstacles/Bone.h"
#include "game/obstacles/Plasma.h"
#include "game/play/Tank.h"
#include "game/play/Worm.h"

// `anim`, `bullets` and `hide` are left at their defaults, so a copy does not follow the shots of
// its source. A new designer field must be added to this list by hand.
Mole0::Mole0(const Mole0& other)
    : Obstacle(other), bulletPrefab(other.bulletPrefab), stones(other.stones), frequency(other.frequency), sfx(other.sfx) {}

void Mole0::Start() {
    anim = GetComponent<engine::Armature>();
    if (engine::Armature* a = anim.get()) a->Play(kIdle);
    FindFirstTarget();
}

void Mole0::StartCycle() { Invoke(&Mole0::DoActivate, preDelay); }

void Mole0::DoActivate() {
    engine::Armature* a = anim.get();
    if (!a) return;
    // Both listeners go on before Play, so the start of the very first shooting animation, which
    // schedules the first shot, is not missed.
    a->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Mole0::OnLoopComplete);
    a->AddEventListener(engine::AnimationEvent::kStart, this, &Mole0::OnAnimationStart);
    a->Play(kShoot);
}

void Mole0::OnAnimationStart(const engine::AnimationEvent& e) {
    if (e.animationIndex == kShoot) Invoke(&Mole0::Shoot, delay);
}

void Mole0::OnLoopComplete(const engine::AnimationEvent& e) {
    engine::Armature* a = anim.get();
    // This test must precede the `hide` test: `hide` stays true while the hiding animation runs,
    // so in the other order its end would start it again and the mole would never be destroyed.
    if (e.animationIndex == kHide) {
        if (a) a->RemoveEventListener(engine::AnimationEvent::kLoopComplete, this, &Mole0::OnLoopComplete);
        engine::Destroy(gameObject());
    } else if (hide) {
        if (a) a->Play(kHide);
        if (engine::GameObject* s = stones.get()) s->SetActive(true);
    } else if (e.animationIndex == kShoot) {
        if (a) a->Play(kIdle);
    } else if (!IsInvoking(&Mole0::Play)) {
        // Idle may loop several times during the wait. With a 1 s loop and a frequency of 2.5, the
        // next two loop ends find Play already pending and add no second shot.
        Invoke(&Mole0::Play, frequency);
    }
}

void Mole0::Play() {
    if (engine::Armature* a = anim.get()) a->Play(kShoot);
}

void Mole0::Shoot() {
    engine::Log::Info("Play " + (sfx ? sfx->name() : std::string()));
    if (sfx) SFXPlayer::Instance()->Play(sfx, false, false, 1);
    engine::GameObject* tpl = bulletPrefab.get();
    if (!tpl) return;
    engine::GameObject* copy = engine::Instantiate(*tpl);
    copy->SetActive(true);
    // Detached from the mole, the shot no longer moves or goes with it; the template's world
    // position is then set explicitly as the starting point.
    copy->transform().SetParent(nullptr, true);
    copy->transform().SetPosition(tpl->transform().position());
    // A projectile without a Bullet adds an empty entry here, which the next query prunes.
    bullets.emplace_back(copy->GetComponent<Bullet>());
}

void Mole0::Hide() {
    // Only the next cycle is cancelled; a Shoot already scheduled by the running animation still
    // fires. From idle the mole hides at once, otherwise OnLoopComplete picks up `hide` when the
    // animation ends.
    CancelInvoke(&Mole0::Play);
    engine::Armature* a = anim.get();
    if (a && a->lastAnimationIndex() == kIdle) {
        a->Play(kHide);
    } else {
        hide = true;
    }
}

void Mole0::OnTriggerEnter2D(engine::Collider2D* other) {
    if (hide || !other) return;
    engine::GameObject* o = other->gameObject();
    if (o->GetComponentInParent<Worm>() || o->GetComponent<Tank>()) Hide();
}

void Mole0::PruneBullets() {
    // The index advances only past kept entries, since erasing moves the next one into the same
    // place. The queries dereference every entry left, so they must prune first.
    for (size_t i = 0; i < bullets.size();) {
        if (bullets[i]) ++i;
        else bullets.erase(bullets.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// For a bullet at x: its leading edge L = x - bulletWidth / 2, the gap e = L - front of the worm,
// and the stretch s = worm length + bulletWidth over which it overlaps the worm (e <= 0, -e <= s).
float Mole0::TimeToActivate(BodySpan myPos) {
    if (!myPos) return 1;
    PruneBullets();
    const float s = (myPos->y - myPos->x) + bulletWidth;
    Bullet* nearest = nullptr;
    float nearestGap = 0;
    for (const engine::Ref<Bullet>& b : bullets) {
        const float e = b->transform().position().x - bulletWidth / 2 - myPos->y;
        // With the worm from 0 to 3, s is 4. A bullet at x = 3 has e = -0.5 and overlaps, so the
        // answer is 0; one at x = 5.5 has e = 2 and, at speed 4, arrives in 0.5 s.
        if (e <= 0 && -e <= s) return 0;
        if (e > 0 && (!nearest || e < nearestGap)) {
            nearest = b.get();
            nearestGap = e;
        }
    }
    return nearest ? nearestGap / nearest->speed : 1;
}

float Mole0::TimeToDeactivate(BodySpan myPos) {
    if (!myPos) return 0;
    PruneBullets();
    const float s = (myPos->y - myPos->x) + bulletWidth;
    Bullet* overlapping = nullptr;
    float depth = 0;
    for (const engine::Ref<Bullet>& b : bullets) {
        const float e = b->transform().position().x - bulletWidth / 2 - myPos->y;
        // The smallest depth belongs to the bullet that entered last and has furthest to go. For a
        // worm from 0 to 3 and a bullet at x = 2, depth is 1.5, leaving 4 - 1.5 = 2.5 units to
        // travel.
        if (e <= 0 && -e <= s && (!overlapping || -e < depth)) {
            overlapping = b.get();
            depth = -e;
        }
    }
    return overlapping ? (s - depth) / overlapping->speed : 0;
}

engine::Vector2 Mole0::GetDangerZone(BodySpan myPos) {
    if (!myPos) return {-1, -1};
    PruneBullets();
    bool found = false;
    float bestGap = 0, bestX = 0;
    for (const engine::Ref<Bullet>& b : bullets) {
        const float x = b->transform().position().x;
        const float g = (x + 1.5f * bulletWidth) - myPos->x;  // > 0: not yet wholly behind the rear
        // Picks the bullet closest to clearing the rear. With the rear at 0, one at x = -1 still
        // counts (g = 0.5) and gives the zone -2.5 to 0.5; one at x = -1.5 does not.
        if (g > 0 && (!found || g < bestGap)) {
            found = true;
            bestGap = g;
            bestX = x;
        }
    }
    if (!found) return {-1, -1};
    return {bestX - 1.5f * bulletWidth, bestX + 1.5f * bulletWidth};
}

void Mole0::ApplyParameter(const Parameter* p) {
    if (!p) return;
    ApplyFloat(*p, "Activation Dist", activationDistance);
    ApplyFloat(*p, "PreDelay", preDelay);
    ApplyFloat(*p, "Frequency", frequency);
    engine::GameObject* tpl = bulletPrefab.get();
    if (!tpl) return;
    if (Bullet* b = tpl->GetComponent<Bullet>()) ApplyFloat(*p, "BulletSpeed", b->speed);
    if (Plasma* plasma = tpl->GetComponent<Plasma>()) {
        float cycle = 0;
        // The parameter is the whole cycle, so the fixed on time is taken off: 1.0 gives 0.8 s
        // off. It is written to the template and so reaches later shots only.
        if (ApplyFloat(*p, "LightingFreq", cycle)) plasma->rayOffTime = cycle - Plasma::rayOnTime;
    }
    if (Bone* bone = tpl->GetComponent<Bone>()) ApplyFloat(*p, "GrenadeSpeed", bone->flighttime);
}
