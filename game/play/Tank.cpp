/*
 * Carries a hidden worm along with a moving tank and puts it back in play at an end marker. Apply
 * swaps the worm for the tank, Run sets the tank moving, and Stop merely records where to end.
 * Update then finishes the ride in the frame in which the tank's x reaches that point.
 */
#include "game/play/Tank.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/audio/SFXLibrary.h"
#include "game/audio/SFXPlayer.h"
#include "game/play/Worm.h"

namespace {

engine::AudioClipPtr EngineSound() { return SFXLibrary::instance ? SFXLibrary::instance->tankSFX : nullptr; }

}  // namespace

void Tank::Apply() {
    if (Worm* w = worm.get()) w->gameObject()->SetActive(false);
    gameObject()->SetActive(true);
}

void Tank::Run() {
    run = true;
    if (!gameObject()->activeInHierarchy()) return;
    if (engine::AudioClipPtr clip = EngineSound()) SFXPlayer::Instance()->Play(clip, true, false, 1);
}

void Tank::Stop(engine::Vector3 at) {
    stopPos = at;
    stop = true;
    // No player yet means nothing is playing: do not make one just to stop it.
    if (SFXPlayer* player = SFXPlayer::instance)
        if (engine::AudioClipPtr clip = EngineSound()) player->Stop(clip);
}

void Tank::Start() {
    // Keeps the height difference alone, so the carried worm takes over the tank's x and z.
    if (Worm* w = worm.get()) shift = {0, w->transform().position().y - transform().position().y, 0};
}

void Tank::Update() {
    if (run) transform().Translate({speed * engine::Time::deltaTime(), 0, 0});
    Worm* w = worm.get();
    if (w) w->transform().SetPosition(transform().position() + shift);
    // Stop can arrive while the tank is still short of the marker, so the ride goes on until then.
    if (!stop || transform().position().x < stopPos.x) return;
    gameObject()->SetActive(false);
    if (!w) return;
    w->transform().SetPosition(transform().position() + shift);
    w->gameObject()->SetActive(true);
    w->Blink(blinkSeconds);
}
