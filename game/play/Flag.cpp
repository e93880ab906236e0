/*
 * Plays the raising animation and fires both finish events when a worm enters the trigger, then
 * switches to the raised animation once the raising has completed a loop. The finished flag shuts
 * out later arrivals unless multifinish is set, and the reported list shuts out worms already
 * counted.
 */
#include "game/play/Flag.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/Worm.h"

namespace {
constexpr int kWaiting = 0, kRaising = 1, kRaised = 2;
}

void Flag::Start() {
    anim = GetComponent<engine::Armature>();
    if (!anim) return;
    anim->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Flag::OnLoopComplete);
    anim->Play(kWaiting);
}

void Flag::OnLoopComplete(const engine::AnimationEvent& e) {
    // Loops of the waiting animation arrive here too and must not raise the flag.
    if (e.animationIndex == kRaising && anim) anim->Play(kRaised);
}

bool Flag::HasReported(const Worm* worm) const {
    for (const engine::Ref<Worm>& w : reported)
        if (w.get() == worm) return true;
    return false;
}

void Flag::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!multifinish && finished) return;
    Worm* worm = other ? other->gameObject()->GetComponentInParent<Worm>() : nullptr;
    if (!worm || HasReported(worm)) return;
    // Noted before the events fire, so a contact set off by a handler cannot count this worm
    // again.
    reported.emplace_back(worm);
    finished = true;
    if (anim) anim->Play(kRaising);
    engine::Log::Info("Flag up");
    if (SFXLibrary* lib = SFXLibrary::instance) SFXPlayer::Instance()->Play(lib->flagUp, false, false, 1);
    onFinish.Invoke();
    onFinish2.Invoke(worm);
}
