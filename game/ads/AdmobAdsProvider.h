#pragma once
// The ad network provider over the network's ad objects (banner view, interstitial, the shared
// rewarded video). Library events only set flags and queue log lines; the per-frame work (the
// facade's `update`) reloads, logs and raises the banner notifications on the next frame.
// Failed loads retry every 2 s for ever.
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdObjects.h"
#include "engine/core/Event.h"
#include "game/ads/AdsProvider.h"

class AdmobAdsProvider : public AdsProvider {
public:
    static constexpr float kReloadDelay = 2;  // seconds, unscaled

    // Designer data (unit identifiers: the network's published test units until settings replace them).
    std::string appId = "sim-app";
    std::string rating = "G";
    std::string bannerId = "sim-banner-test";
    std::string interstitialId = "sim-interstitial-test";
    std::string rewardedVideoId = "sim-rewarded-test";
    bool bannerAtTop = false, smartBanner = true;
    bool useBanner = true;

    engine::Event<> onBannerShowed, onBannerHided;

    void Init() override;
    void ShowAd(AdType type, OnFinish onFinish) override;
    void HideAd(AdType type) override;
    bool IsAdReady(AdType type) override;
    bool IsBannerShowing() override { return shouldShowBanner; }
    void HideBanner() override;

    void OnDestroy() override;

private:
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardedVideo();
    engine::ads::AdRequest Request() const;
    void PerFrame();
    engine::Routine ShowAdCoroutine(AdType type, OnFinish onFinish);

    void HandleAdLoaded();
    void HandleAdFailedToLoad(const std::string& message);
    void HandleAdClosed();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const std::string& message);
    void HandleInterstitialClosed();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const std::string& type);
    void HandleNothing() {}

    std::unique_ptr<engine::ads::BannerView> bannerView;
    std::unique_ptr<engine::ads::InterstitialAd> interstitial;
    engine::ads::RewardBasedVideoAd* rewardBasedVideo = nullptr;

    bool showing = false, bannerLoaded = false;
    bool requestBanner = false, requestInterstitial = false, requestRewardedVideo = false;
    float requestBannerTimer = kReloadDelay, requestInterstitialTimer = kReloadDelay, requestRewardedVideoTimer = kReloadDelay;
    bool shouldShowBanner = false;
    std::vector<std::string> messages;
    bool callBannerShowed = false, callBannerHided = false;
    bool waitingForAdEnd = false, result = false;
};
