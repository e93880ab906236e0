/*
 * Plays a timed sequence as coroutines running side by side: Unfade clears the black while Job
 * moves the camera and the worm. Job and the animation listeners take turns through wait_: Job
 * starts a worm clip and idles frame by frame, and OnWormLoop chains the clips and clears the
 * flag. blacking_ marks the closing fade, which either Skip or the end of Job starts and which
 * finally loads the next scene.
 */
#include "game/meta/Outro.h"

#include <algorithm>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/audio/MusicPlayer.h"

using engine::Vector3;

void Outro::Start() {
    MusicPlayer* player = MusicPlayer::Instance();
    player->StopAll();
    if (music) player->Play(music, false, false, 1);
    if (worm) worm->transform().SetPosition(wormPos0);
    if (cam) cam->transform().SetPosition(camPos0);
    if (worm) worm->Play(3);
    if (duck) duck->Play(0);
    if (leftMole) leftMole->Play(0);
    StartCoroutine(Unfade());
    StartCoroutine(Job());
}

engine::Routine Outro::Unfade() {
    float a = 1;
    while (a > 0) {
        a = std::max(0.0f, a - engine::Time::deltaTime());
        // The fade out owns the black once it runs.
        if (blacking_) co_return;
        if (black) black->color.a = a;
        co_await engine::NextFrame{};
    }
}

engine::Routine Outro::Job() {
    const float camSpeed = (camPos1.x - camPos0.x) / time1, wormSpeed = (wormPos1.x - wormPos0.x) / time1;
    for (float t = 0; t < time1; t += engine::Time::deltaTime()) {
        const float dt = engine::Time::deltaTime();
        if (cam) cam->transform().Translate({camSpeed * dt, 0, 0});
        if (worm) worm->transform().Translate({wormSpeed * dt, 0, 0});
        co_await engine::NextFrame{};
    }
    // Frame steps rarely add up to exactly time1, so the end positions are set outright.
    if (cam) cam->transform().SetPosition(camPos1);
    if (worm) {
        worm->transform().SetPosition(wormPos1);
        wormListener_ = worm->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Outro::OnWormLoop);
        worm->Play(0);
    }
    // Without a worm no loop event would come to clear the flag, so the wait is skipped.
    wait_ = worm.get() != nullptr;
    while (wait_) co_await engine::NextFrame{};

    const Vector3 leg = camPos2 - camPos1;
    const float distance = leg.magnitude();
    // A leg of 4 units over time2 = 2 gives 2 units per second.
    const Vector3 step = distance > 0 ? leg * (1 / time2) : Vector3{};
    for (float t = 0; t < time2; t += engine::Time::deltaTime()) {
        if (cam) {
            cam->transform().Translate(step * engine::Time::deltaTime());
            cam->orthographicSize = cam->transform().position().y;
        }
        co_await engine::NextFrame{};
    }
    if (cam) {
        cam->transform().SetPosition(camPos2);
        cam->orthographicSize = camPos2.y;
    }
    if (worm) worm->Play(4);
    wait_ = worm.get() != nullptr;
    while (wait_) co_await engine::NextFrame{};

    if (leftMole) leftMole->Play(1);
    if (btnSkip) btnSkip->SetActive(false);
    co_await engine::Seconds{kMoleWait};
    // Job keeps running after a Skip, so a fade may already be under way here.
    if (!blacking_) co_await FadeToBlack();
}

// Clip 0 ends the first wait. Clip 4 leads to 2, whose end clears the second wait. Clip 1 loops in
// between and falls to the default.
void Outro::OnWormLoop(const engine::AnimationEvent&) {
    switch (worm->lastAnimationIndex()) {
    case 0:
        wait_ = false;
        worm->Play(1);
        break;
    case 4:
        worm->Play(2);
        if (duck) {
            duckListener_ = duck->AddEventListener(engine::AnimationEvent::kLoopComplete, this, &Outro::OnDuckLoop);
            duck->Play(1);
        }
        break;
    case 2:
        worm->RemoveEventListener(wormListener_);
        worm->Play(1);
        wait_ = false;
        break;
    default:
        break;
    }
}

void Outro::OnDuckLoop(const engine::AnimationEvent&) {
    // Loops of the duck's other clips are ignored; the end of clip 1 moves it on to clip 2.
    if (duck->lastAnimationIndex() != 1) return;
    duck->RemoveEventListener(duckListener_);
    duck->Play(2);
}

void Outro::Skip() {
    if (!blacking_) StartCoroutine(FadeToBlack());
}

engine::Routine Outro::FadeToBlack() {
    // Set before the first step, so Unfade stops writing the alpha and no second fade starts.
    blacking_ = true;
    if (btnSkip) btnSkip->SetActive(false);
    float a = 0;
    while (true) {
        // At 0.5 per second the fade takes 2 s; with the hold, the scene loads about 4 s after the
        // start.
        a = std::min(1.0f, a + engine::Time::deltaTime() * kFadeRate);
        if (black) black->color.a = a;
        if (lblTheEnd) lblTheEnd->color.a = a;
        if (a >= 1) break;
        co_await engine::NextFrame{};
    }
    co_await engine::Seconds{kHoldBlack};
    engine::SceneManager::LoadScene("FirstScene");
}
