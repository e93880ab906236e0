#pragma once
// The ads facade, kept across scene loads: every ad of the game goes through it. It owns the
// ordered provider list (designer order = priority), picks the provider that serves each request,
// keeps the banner shown or hidden per scene build index, shows an interstitial when the listed
// scenes load, and shows rewarded videos with a completion callback. Until its providers are
// initialised (after the settings are ready, or 30 s) every show is dropped without callback and
// nothing is ready. Callers test IsAdReady first.
//
//   if (AdsController::IsAdReady(AdType::unskipablevideo))
//       AdsController::ShowAd(AdType::unskipablevideo, [](bool watched) { ... });
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "game/ads/AdsProvider.h"

class AdsSettings;

class AdsController : public engine::Component {
public:
    using AdType = AdsProvider::AdType;
    using OnFinish = AdsProvider::OnFinish;
    static constexpr float kSettingsWait = 30;  // seconds of unscaled time

    // ---- for every scene (static: they reach the single controller)
    static AdsController* Instance();  // creates "AdsController" (with no providers) when none exists
    static bool IsAdReady(AdType type);
    static bool IsReady();
    static void ShowAd(AdType type, OnFinish onFinish = {});
    static bool IsBannerShowing();
    static void HideBanner();
    static void ShowTopBanner();
    // One full-screen ad, interstitial or skippable video, without callback; the argument has no effect.
    static void TryToShowLargeBanner(bool useOwnAds = false);
    // A rewarded video; on reward, onVideoFinished.
    static void TryToShowVideoBanner();
    static void TryToShowVideoBannerSkippable(bool useOwnAds = false);

    // ---- designer data and state
    static inline engine::Ref<AdsController> instance;
    std::vector<engine::Ref<AdsProvider>> providers;
    engine::Ref<AdsSettings> adsSettings;
    bool ready = false;
    std::function<void()> onVideoFinished;
    bool enableLogs = false;
    int count = 0;                 // ads handed to providers so far
    bool shouldShowBanner = false; // shown by the per-frame step once a banner is ready

    void OnLevelWasLoaded2(int level);  // build index of the loaded scene

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine InitializeCoroutine();
    bool AnyReady(AdType type) const;
    void Show(AdType type, OnFinish onFinish);
    void OnSceneLoaded(engine::Scene& scene);
    static void Log(const std::string& text);
};
