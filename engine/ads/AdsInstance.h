#pragma once
// The second client face of the simulated network: one instance with three handlers (banner,
// interstitial, rewarded video), each called with an event name and a message from the pump.
#include <functional>
#include <string>

#include "engine/ads/AdNetwork.h"

namespace engine::ads {

class AdsInstance {
public:
    // Event names.
    static constexpr const char* onAdLoaded = "onAdLoaded";
    static constexpr const char* onAdFailedToLoad = "onAdFailedToLoad";
    static constexpr const char* onAdOpened = "onAdOpened";
    static constexpr const char* onAdStarted = "onAdStarted";
    static constexpr const char* onAdClosed = "onAdClosed";
    static constexpr const char* onRewarded = "onRewarded";

    enum class Size { AdaptiveFullWidth };
    enum class Position { BottomCenter };
    struct Properties {
        std::string maxAdContentRating;
    };
    using Handler = std::function<void(const std::string& eventName, const std::string& message)>;

    static AdsInstance& Instance();

    Handler bannerEventHandler, interstitialEventHandler, rewardedVideoEventHandler;

    void Initialize(const std::string& appId, const Properties& properties);
    bool initialized() const { return initialized_; }
    const Properties& properties() const { return properties_; }

    void ShowBannerRelative(const std::string& unit, Size size, Position position, int margin, const std::string& name);
    void RemoveAllBanners();

    void LoadInterstitial(const std::string& unit);
    bool IsInterstitialReady() const { return interstitialReady_; }
    void ShowInterstitial();

    void LoadRewardedVideo(const std::string& unit);
    bool IsRewardedVideoReady() const { return rewardedReady_; }
    void ShowRewardedVideo();

    void Reset();  // forgets handlers and state (a new network, tests)

private:
    static void Raise(const Handler& h, const char* name, const std::string& message);
    bool initialized_ = false;
    Properties properties_;
    bool bannerWanted_ = false, bannerLoaded_ = false;
    bool interstitialReady_ = false, rewardedReady_ = false;
    AdNetwork::LoadId bannerLoad_ = 0, interstitialLoad_ = 0, rewardedLoad_ = 0;
};

}  // namespace engine::ads
