#pragma once
// A mole in its hole: once active it shoots one projectile after another to the left, in cycles of
// shooting animation, one idle loop and `frequency` seconds. The projectile is a copy of
// `bulletPrefab` (an inactive child at the muzzle) made `delay` seconds into the shooting
// animation. A worm or the tank reaching it makes it hide and go (with a stone pile when it was
// caught in a shot). The mole itself never kills.
//
// The armature's animations by index: 0 idle loop, 1 shooting, 2 hiding. The danger queries follow
// the Bullet projectiles in flight, not the mole; a bone carries no Bullet and is not followed.
#include <vector>

#include "engine/anim/AnimationEvent.h"
#include "engine/anim/Armature.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "game/obstacles/Bullet.h"
#include "game/obstacles/Obstacle.h"

class Mole0 : public Obstacle {
public:
    Mole0() = default;
    Mole0(const Mole0& other);  // designer fields only

    engine::Ref<engine::GameObject> bulletPrefab;  // projectile template at the muzzle
    engine::Ref<engine::GameObject> stones;        // shown when hiding at the end of an animation
    float frequency = 2.5f;                        // seconds between a shooting cycle's end and the next shot
    engine::AudioClipPtr sfx;                      // the shot

    static constexpr int kIdle = 0, kShoot = 1, kHide = 2;
    static constexpr float delay = 0.4f;        // seconds from the start of the shooting animation to the shot
    static constexpr float bulletWidth = 1;     // world units, as the danger queries assume

    // Span-based answers from the bullets in flight (see the class comment).
    float TimeToActivate(BodySpan myPos = std::nullopt) override;
    float TimeToDeactivate(BodySpan myPos = std::nullopt) override;
    engine::Vector2 GetDangerZone(BodySpan myPos = std::nullopt) override;
    // "Activation Dist", "PreDelay", "Frequency"; and on the projectile template "BulletSpeed",
    // "LightingFreq" (a whole ray cycle) and "GrenadeSpeed" (the bone's flight time).
    void ApplyParameter(const Parameter* p) override;

    void DoActivate();
    void Play();
    void Shoot();
    void Hide();

    bool isHiding() const { return hide; }
    size_t bulletCount() const { return bullets.size(); }

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

protected:
    void StartCycle() override;

private:
    void OnAnimationStart(const engine::AnimationEvent& e);
    void OnLoopComplete(const engine::AnimationEvent& e);
    void PruneBullets();

    engine::Ref<engine::Armature> anim;
    std::vector<engine::Ref<Bullet>> bullets;  // fired; empty entries are pruned by the queries
    bool hide = false;                         // hiding waits for the running animation's loop end
};
