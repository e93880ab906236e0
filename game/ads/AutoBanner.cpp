/*
 * Waits frame by frame until the ads facade is ready and then asks for a banner. Start and each
 * scene load begin a wait of their own, so several may be pending together.
 */
#include "game/ads/AutoBanner.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "game/ads/AdsController.h"

void AutoBanner::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    engine::SceneManager::sceneLoaded().AddListener(this, &AutoBanner::OnSceneLoaded);
}

void AutoBanner::Start() { StartCoroutine(CheckCoroutine()); }

void AutoBanner::OnSceneLoaded(engine::Scene&) { StartCoroutine(CheckCoroutine()); }

engine::Routine AutoBanner::CheckCoroutine() {
    while (!AdsController::IsReady()) co_await engine::NextFrame{};
    AdsController::ShowAd(AdsProvider::AdType::banner);
}
