/*
 * Keeps one death counter across scenes and asks the ads facade for a full-screen ad when it is
 * full.
 */
#include "game/ads/AdsOnDeath.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/ads/AdsController.h"

AdsOnDeath* AdsOnDeath::Instance() {
    if (instance) return instance.get();
    if (auto* found = engine::FindObjectOfType<AdsOnDeath>()) return found;
    return engine::GameObject::Create("AdsOnDeath")->AddComponent<AdsOnDeath>();
}

void AdsOnDeath::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void AdsOnDeath::OnDestroy() {
    if (instance.get() == this) instance = {};
}

void AdsOnDeath::WormDead() {
    // Deaths 1 to 9 return here. The tenth resets the count even if no ad was ready.
    if (++count < kDeathsPerAd) return;
    AdsController::TryToShowLargeBanner();
    count = 0;
}
