#pragma once
// Draws the simulated network's ads on the long-lived overlay canvas, above every scene's UI:
// the full-screen ad as the DummyAd panel (its close ends the ad) and the banner strip at the top
// or bottom edge. Scene loads beneath it leave both in place.
#include "engine/ads/AdNetwork.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/DummyAd.h"

class AdsOverlay : public engine::Component, public engine::ads::Presenter {
public:
    engine::Ref<DummyAd> dummyAd;                  // designer-set
    engine::Ref<engine::ui::Text> lblKind;         // designer-set: names the ad on the panel
    engine::Ref<engine::ui::RectTransform> banner; // designer-set: the strip

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowFullScreen(engine::ads::AdKind kind, float countdown) override;
    void ShowBanner(bool top, bool fullWidth) override;
    void HideBanner() override;

private:
    void OnAdClosed(bool finished);
};
