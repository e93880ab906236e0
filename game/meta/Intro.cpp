/*
 * Runs the cutscene as a coroutine timed by the music. Start fixes the camera speed and starts
 * Job, which pans, waits for the music to reach its mark, plays the two animations and fades out.
 * Skip starts the same fade early, and blacking_ keeps the two paths from both fading and loading
 * the next scene.
 */
#include "game/meta/Intro.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/core/SceneLoader.h"

using V = MyPlayerPrefs::Variables;

// At position 5.85 the wait is 1 second; past 6.85 it is 0.
float Intro::MusicWait(float musicPosition) { return std::max(0.0f, time - musicPosition); }

float Intro::MusicPosition() const { return audio_ ? audio_->time() : 0.0f; }

void Intro::Start() {
    MusicPlayer* player = MusicPlayer::Instance();
    player->StopAll();
    if (music) audio_ = player->Play(music, false, false, 1);
    // The whole distance over the 5.85 seconds of the pan, so Job can move by frame time alone.
    if (cam) vel_ = (endPos - cam->transform().position()) * (1 / (time - delay));
    if (teapot) teapot->Play(0);
    if (mole) mole->Play(0);
    StartCoroutine(Job());
}

engine::Routine Intro::Job() {
    for (float t = 0; t < time - delay; t += engine::Time::deltaTime()) {
        if (cam) cam->transform().Translate(vel_ * engine::Time::deltaTime());
        co_await engine::NextFrame{};
    }
    // Frame steps rarely add up to the exact pan length, so the camera is put on its end point.
    if (cam) cam->transform().SetPosition(endPos);
    engine::Log::Info("Audio " + std::to_string(MusicPosition()));
    // The wait comes from the music's actual position, so a pan that ran long or short does not
    // shift the mole's cue.
    co_await engine::Seconds{MusicWait(MusicPosition())};
    if (mole) mole->Play(1, 1);
    co_await engine::Seconds{3};
    if (teapot) teapot->Play(1);
    engine::Log::Info("Audio " + std::to_string(MusicPosition()));
    co_await engine::Seconds{2};
    // Job keeps running after Skip, so it must check whether a fade has already begun.
    if (!blacking_) co_await FadeToBlack();
}

void Intro::Skip() {
    if (!blacking_) StartCoroutine(FadeToBlack());
}

engine::Routine Intro::FadeToBlack() {
    blacking_ = true;
    if (black) black->gameObject()->SetActive(true);
    float a = 0;
    while (true) {
        // At 0.5 alpha per second the fade takes 2 seconds; it is clamped so the last step ends at
        // exactly 1. The timing runs even without a black image, so the scene change still
        // happens.
        a = std::min(1.0f, a + engine::Time::deltaTime() * kFadeRate);
        if (black) black->color.a = a;
        if (a >= 1) break;
        co_await engine::NextFrame{};
    }
    const bool passed = MyPlayerPrefs::GetValue(V::IsTutorialPassed, false);
    VexoTools::Common::SceneLoader::Load(passed ? "LevelSelect" : "Tutorial", false);
}
