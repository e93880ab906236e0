#pragma once
// The ad network provider over the network's single instance with three event handlers. It raises
// its banner notifications inside the handlers; other events set flags and queue log lines for the
// per-frame work. It requests its first interstitial and rewarded video at Init, so that it serves
// full-screen ads and not only banners.
#include <string>
#include <vector>

#include "engine/ads/AdsInstance.h"
#include "engine/core/Event.h"
#include "game/ads/AdsProvider.h"

class AdmobAdsProvider2 : public AdsProvider {
public:
    static constexpr float kReloadDelay = 2;  // seconds, unscaled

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

private:
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardedVideo();
    void PerFrame();
    engine::Routine ShowAdCoroutine(AdType type, OnFinish onFinish);

    void onAdmobBannerEvent(const std::string& eventName, const std::string& msg);
    void onAdmobEvent(const std::string& eventName, const std::string& msg);
    void onRewardedVideoEvent(const std::string& eventName, const std::string& msg);

    engine::ads::AdsInstance* admob = nullptr;
    bool showing = false, bannerLoaded = false;
    bool requestBanner = false, requestInterstitial = false, requestRewardedVideo = false;
    float requestBannerTimer = kReloadDelay, requestInterstitialTimer = kReloadDelay, requestRewardedVideoTimer = kReloadDelay;
    bool shouldShowBanner = false;
    std::vector<std::string> messages;
    bool waitingForAdEnd = false, result = false;
};
