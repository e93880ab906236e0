#pragma once
// The first client face of the simulated network: ad objects with events, one object per banner
// view and interstitial, and one shared rewarded-video object. Events come from the network's pump.
// A loaded full-screen ad is consumed by its show. Objects must not outlive the network.
#include <memory>
#include <string>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdRequest.h"
#include "engine/core/Event.h"

namespace engine::ads {

enum class BannerSize { Standard, FullWidthAdaptive };
enum class BannerPosition { Top, Bottom };

class BannerView {
public:
    BannerView(std::string unit, BannerSize size, BannerPosition position);
    ~BannerView();
    Event<> onAdLoaded;
    Event<const std::string&> onAdFailedToLoad;  // message
    Event<> onAdOpening, onAdClosed, onAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    void Destroy();
    const std::string& unit() const { return unit_; }

private:
    std::string unit_;
    BannerSize size_;
    BannerPosition position_;
    bool loaded_ = false, shown_ = false;
    AdNetwork::LoadId load_ = 0;
};

class InterstitialAd {
public:
    explicit InterstitialAd(std::string unit);
    ~InterstitialAd();
    Event<> onAdLoaded;
    Event<const std::string&> onAdFailedToLoad;
    Event<> onAdOpening, onAdClosed, onAdLeavingApplication;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const { return loaded_; }
    void Show();
    void Destroy();
    const AdRequest& lastRequest() const { return request_; }

private:
    std::string unit_;
    AdRequest request_;
    bool loaded_ = false;
    AdNetwork::LoadId load_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class RewardBasedVideoAd {
public:
    static RewardBasedVideoAd& Instance();  // the shared object
    Event<> onAdLoaded;
    Event<const std::string&> onAdFailedToLoad;
    Event<> onAdOpening, onAdStarted, onAdClosed, onAdLeavingApplication;
    Event<const std::string&> onAdRewarded;  // reward type

    void LoadAd(const AdRequest& request, const std::string& unit);
    bool IsLoaded() const { return loaded_; }
    void Show();
    const AdRequest& lastRequest() const { return request_; }
    void Reset();  // forgets listeners and state (a new network, tests)

private:
    AdRequest request_;
    bool loaded_ = false;
    AdNetwork::LoadId load_ = 0;
};

}  // namespace engine::ads
