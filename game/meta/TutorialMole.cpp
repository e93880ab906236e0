/*
 * Steps the mole's animations from loop-complete events. Animation 0 repeats until a timer starts
 * 1, 1 returns to 0, and 2 ends with the object destroyed. Hide, which the worm trigger calls,
 * drops that timer and sets a flag that takes effect when the present loop ends.
 */
#include "game/meta/TutorialMole.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "game/play/Worm.h"

void TutorialMole::Start() {
    anim_ = GetComponent<engine::Armature>();
    if (!anim_) return;
    onComplete_ = anim_->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &TutorialMole::OnComplete);
    anim_->Play(0);
}

void TutorialMole::OnComplete(const engine::AnimationEvent&) {
    const int index = anim_->lastAnimationIndex();
    if (index == 2) {
        anim_->RemoveEventListener(onComplete_);
        engine::Destroy(gameObject());
    } else if (hide_) {
        anim_->Play(2);
        if (stones) stones->SetActive(true);
    } else if (index == 1) {
        anim_->Play(0);
    } else if (!IsInvoking(&TutorialMole::Play)) {
        // Animation 0 may loop several times within the delay; the guard keeps a single call
        // pending.
        Invoke(&TutorialMole::Play, kIdleSeconds);
    }
}

void TutorialMole::Play() {
    if (anim_) anim_->Play(1);
}

void TutorialMole::Shoot() {
    if (!bulletPrefab) return;
    engine::GameObject* shot = engine::Instantiate(*bulletPrefab, bulletPrefab->transform().parent());
    shot->SetActive(true);
    shot->transform().SetParent(nullptr);
    shot->transform().SetPosition(bulletPrefab->transform().position());
}

void TutorialMole::Hide() {
    // A pending Play would cut animation 2 short.
    CancelInvoke(&TutorialMole::Play);
    hide_ = true;
}

void TutorialMole::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!hide_ && other && other->gameObject()->GetComponentInParent<Worm>()) Hide();
}
