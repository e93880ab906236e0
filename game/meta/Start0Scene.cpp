/*
 * Runs a countdown beside a background scene load and allows activation when it reaches zero.
 */
#include "game/meta/Start0Scene.h"

#include "engine/core/Time.h"
#include "game/core/MyPlayerPrefs.h"

using V = MyPlayerPrefs::Variables;

void Start0Scene::Start() {
    // Read at the first level start of the run: no level played yet, no advertisement owed.
    MyPlayerPrefs::SetValue(V::PrevLevel, -1);
    MyPlayerPrefs::SetValue(V::ShowAd, false);
    if (loadAdsSettings) loadAdsSettings();
    game_ = engine::SceneManager::LoadSceneAsync(nextScene);
    game_->allowSceneActivation = false;
    StartCoroutine(Wait());
}

void Start0Scene::StartNow() {
    // Replaces the time left with the short wait, even if less remained; another call during the
    // countdown starts the half second again.
    timer_ = kQuickWait;
    waiting_ = false;
}

engine::Routine Start0Scene::Wait() {
    while (waiting_ && timer_ > 0) {
        timer_ -= engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    // After StartNow, this loop counts the short wait down.
    while (timer_ > 0) {
        timer_ -= engine::Time::deltaTime();
        co_await engine::NextFrame{};
    }
    game_->allowSceneActivation = true;
}
