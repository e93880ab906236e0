#pragma once
// Counts the level's deaths towards an interstitial: every tenth counted death tries one.
// Single instance "AdsOnDeath", kept across scene loads; a second one removes itself.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class AdsOnDeath : public engine::Component {
public:
    static constexpr int kDeathsPerAd = 10;
    static inline engine::Ref<AdsOnDeath> instance;
    static AdsOnDeath* Instance();

    void WormDead();
    int counter() const { return count; }

    void Awake() override;
    void OnDestroy() override;

private:
    int count = 0;
};
