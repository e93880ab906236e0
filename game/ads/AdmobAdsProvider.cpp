/*
 * Loads and shows banner, interstitial and rewarded ads through the engine's ad objects. Init
 * reads the settings and starts the first loads; after that the ad events set flags and queue
 * messages, and the per-frame step retries loads, writes the log and tells banner listeners. A
 * full-screen ad runs in a coroutine that waits until a close or reward event clears the shared
 * waiting flag, then reports the result. Banners skip the coroutine and follow a wanted-or-not
 * flag that is also applied when a load completes.
 */
#include "game/ads/AdmobAdsProvider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/ads/AdsSettings.h"
#include "game/core/Logger.h"

using engine::ads::BannerPosition;
using engine::ads::BannerSize;

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void AdmobAdsProvider::Init() {
    // Without settings the fields keep their values; with them, each current value is passed as
    // the default. This must come before the requests, which hand the ids to the ad objects.
    if (AdsSettings* s = adsSettings.get()) {
        bannerId = s->GetValue("ADMOBBANNERID", bannerId);
        interstitialId = s->GetValue("ADMOBINTERSTITIALID", interstitialId);
        rewardedVideoId = s->GetValue("ADMOBREWARDEDVIDEOID", rewardedVideoId);
        bannerAtTop = s->GetValue("BANNERATTOP", bannerAtTop);
        smartBanner = s->GetValue("SMARTBANNER", smartBanner);
        // The key starts with the object's name: an object named "X" reads "XCHANCE".
        chance = s->GetValue(gameObject()->name + "CHANCE", chance);
    }
    VexoUtils::Logger::Instance()->Log("Initialize admob " + appId);
    VexoUtils::Logger::Instance()->Log(bannerId);
    if (useBanner) RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
    update = [this] { PerFrame(); };
    inited = true;
}

void AdmobAdsProvider::OnDestroy() {
    // The views belong to the network; nothing of a gone provider may stay on screen or loading.
    bannerView.reset();
    interstitial.reset();
}

// Extras for interstitial and rewarded loads; an empty rating adds no entry.
engine::ads::AdRequest AdmobAdsProvider::Request() const {
    engine::ads::AdRequest r;
    if (!rating.empty()) r.extras["max_ad_content_rating"] = rating;
    return r;
}

void AdmobAdsProvider::RequestBanner() {
    // Cleared before the load starts, so a failure raised during LoadAd can set it again and keep
    // its retry.
    requestBanner = false;
    messages.push_back("Request banner");
    if (!bannerView) {
        // The view is made once and reused by later loads, so the id, size and position are fixed
        // here; changing those fields afterwards does not affect it.
        bannerView = std::make_unique<engine::ads::BannerView>(
            bannerId, smartBanner ? BannerSize::FullWidthAdaptive : BannerSize::Standard,
            bannerAtTop ? BannerPosition::Top : BannerPosition::Bottom);
        bannerView->onAdLoaded.AddListener(this, &AdmobAdsProvider::HandleAdLoaded);
        bannerView->onAdFailedToLoad.AddListener(this, &AdmobAdsProvider::HandleAdFailedToLoad);
        bannerView->onAdClosed.AddListener(this, &AdmobAdsProvider::HandleAdClosed);
        bannerView->onAdOpening.AddListener(this, &AdmobAdsProvider::HandleNothing);
        bannerView->onAdLeavingApplication.AddListener(this, &AdmobAdsProvider::HandleNothing);
    }
    bannerView->LoadAd(engine::ads::AdRequest{});  // banners carry no extras
    // The banner is loaded even when it is not wanted, but kept hidden, so that a later ShowAd can
    // show it at once. Listeners hear of the hiding at the next PerFrame.
    if (!shouldShowBanner) {
        bannerView->Hide();
        callBannerHided = true;
    }
}

void AdmobAdsProvider::RequestInterstitial() {
    requestInterstitial = false;
    // Unlike the banner, an interstitial is a new object for each load, so the old one is
    // destroyed first and the listeners are added again.
    if (interstitial) interstitial->Destroy();
    interstitial = std::make_unique<engine::ads::InterstitialAd>(interstitialId);
    interstitial->onAdLoaded.AddListener(this, &AdmobAdsProvider::HandleInterstitialLoaded);
    interstitial->onAdFailedToLoad.AddListener(this, &AdmobAdsProvider::HandleInterstitialFailedToLoad);
    interstitial->onAdClosed.AddListener(this, &AdmobAdsProvider::HandleInterstitialClosed);
    interstitial->onAdOpening.AddListener(this, &AdmobAdsProvider::HandleNothing);
    interstitial->onAdLeavingApplication.AddListener(this, &AdmobAdsProvider::HandleNothing);
    interstitial->LoadAd(Request());
}

void AdmobAdsProvider::RequestRewardedVideo() {
    requestRewardedVideo = false;
    // The rewarded ad is one shared instance that this class does not own. The null check makes
    // the listeners go on once; adding them at each reload would run the handlers several times
    // per event.
    if (!rewardBasedVideo) {
        rewardBasedVideo = &engine::ads::RewardBasedVideoAd::Instance();
        rewardBasedVideo->onAdFailedToLoad.AddListener(this, &AdmobAdsProvider::HandleRewardBasedVideoFailedToLoad);
        rewardBasedVideo->onAdClosed.AddListener(this, &AdmobAdsProvider::HandleRewardBasedVideoClosed);
        rewardBasedVideo->onAdRewarded.AddListener(this, &AdmobAdsProvider::HandleRewardBasedVideoRewarded);
        rewardBasedVideo->onAdLoaded.AddListener(this, &AdmobAdsProvider::HandleNothing);
        rewardBasedVideo->onAdOpening.AddListener(this, &AdmobAdsProvider::HandleNothing);
        rewardBasedVideo->onAdStarted.AddListener(this, &AdmobAdsProvider::HandleNothing);
        rewardBasedVideo->onAdLeavingApplication.AddListener(this, &AdmobAdsProvider::HandleNothing);
    }
    rewardBasedVideo->LoadAd(Request(), rewardedVideoId);
}

void AdmobAdsProvider::PerFrame() {
    // Unscaled time keeps the retry delays running when the game's time scale is 0.
    const float dt = engine::Time::unscaledDeltaTime();
    // A timer that fired stays spent: only a failed load sets it back to the full delay.
    if (requestBanner && (requestBannerTimer -= dt) <= 0) RequestBanner();
    // The && lets a timer count down only while its request is pending.
    if (requestInterstitial && (requestInterstitialTimer -= dt) <= 0) RequestInterstitial();
    if (requestRewardedVideo && (requestRewardedVideoTimer -= dt) <= 0) RequestRewardedVideo();
    if (!messages.empty()) {
        std::vector<std::string> lines;
        // Takes the queue away before logging, so a message added meanwhile waits for the next
        // frame and cannot disturb the loop.
        lines.swap(messages);
        for (const std::string& m : lines) VexoUtils::Logger::Instance()->Log(m + " | " + provider);
    }
    // Several events of one kind within a frame end in a single call, and when both flags are set
    // the hidden listeners run before the shown ones.
    if (callBannerHided) onBannerHided.Invoke();
    if (callBannerShowed) onBannerShowed.Invoke();
    callBannerHided = callBannerShowed = false;
}

// ---- events (raised by the network's pump: flags and messages only)

void AdmobAdsProvider::HandleAdLoaded() {
    bannerLoaded = true;
    // ShowAd or HideAd may have been called while the load was running, so the current wish
    // decides here, not the one at request time.
    if (shouldShowBanner) {
        if (bannerView) {
            bannerView->Show();
            messages.push_back("Show banner");
        } else {
            requestBanner = true;
            requestBannerTimer = kReloadDelay;
        }
    } else {
        if (bannerView) bannerView->Hide();
        messages.push_back(std::string("Hide banner ") + TrueFalse(bannerView != nullptr));
    }
    callBannerShowed = true;
    messages.push_back(std::string("HandleAdLoaded event received ") + TrueFalse(shouldShowBanner));
}

// A failed load is tried again after kReloadDelay, and IsAdReady answers false for banners until a
// load succeeds.
void AdmobAdsProvider::HandleAdFailedToLoad(const std::string& message) {
    requestBanner = true;
    requestBannerTimer = kReloadDelay;
    bannerLoaded = false;
    messages.push_back("HandleFailedToReceiveAd event received with message: " + message);
    callBannerHided = true;
}

// Asks for no reload, unlike the close handlers of the full-screen ads.
void AdmobAdsProvider::HandleAdClosed() {
    bannerLoaded = false;
    callBannerHided = true;
}

void AdmobAdsProvider::HandleInterstitialLoaded() { messages.push_back("HandleInterstitialLoaded event received"); }

void AdmobAdsProvider::HandleInterstitialFailedToLoad(const std::string& message) {
    requestInterstitial = true;
    requestInterstitialTimer = kReloadDelay;
    messages.push_back("HandleInterstitialFailedToLoad event received with message: " + message);
}

// Closing an interstitial counts as success. The timer is left alone, so if it has already run out
// the next ad is requested at the next PerFrame, without a new delay.
void AdmobAdsProvider::HandleInterstitialClosed() {
    showing = false;
    waitingForAdEnd = false;
    requestInterstitial = true;
    result = true;
}

void AdmobAdsProvider::HandleRewardBasedVideoFailedToLoad(const std::string&) {
    requestRewardedVideo = true;
    requestRewardedVideoTimer = kReloadDelay;
}

// Leaves `result` as it is: true if the reward event came first, otherwise the false set when the
// show began, so closing early reports failure.
void AdmobAdsProvider::HandleRewardBasedVideoClosed() {
    showing = false;
    requestRewardedVideo = true;
    waitingForAdEnd = false;
}

// Ends the wait without waiting for the close event; the reload is left to the close handler.
void AdmobAdsProvider::HandleRewardBasedVideoRewarded(const std::string&) {
    showing = false;
    waitingForAdEnd = false;
    result = true;
}

// ---- operations

bool AdmobAdsProvider::IsAdReady(AdType type) {
    // While a full-screen ad is up, no type is ready, banners included.
    if (showing) return false;
    switch (type) {
        case AdType::banner: return bannerLoaded;
        case AdType::interstitial:
        // Skippable videos are served by the interstitial, here and in ShowAdCoroutine.
        case AdType::skipablevideo: return interstitial && interstitial->IsLoaded();
        case AdType::unskipablevideo: return rewardBasedVideo && rewardBasedVideo->IsLoaded();
    }
    return false;
}

// For a banner `onFinish` is not called. A full-screen request made while another ad is showing is
// dropped, also without a callback.
void AdmobAdsProvider::ShowAd(AdType type, OnFinish onFinish) {
    if (!inited) Init();
    if (!inited) return;
    if (type == AdType::banner) {
        shouldShowBanner = true;
        if (bannerView) bannerView->Show();
        return;
    }
    if (!showing) StartCoroutine(ShowAdCoroutine(type, std::move(onFinish)));
}

// Requests started before an ad is up queue on the first loop. `result` is reset after that wait,
// so an earlier ad's success does not carry over.
engine::Routine AdmobAdsProvider::ShowAdCoroutine(AdType type, OnFinish onFinish) {
    while (waitingForAdEnd) co_await engine::NextFrame{};
    waitingForAdEnd = true;
    result = false;
    if (type == AdType::unskipablevideo) {
        if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) {
            showing = true;
            rewardBasedVideo->Show();
        }
    } else if (interstitial && interstitial->IsLoaded()) {
        showing = true;
        interstitial->Show();
    }
    if (!showing) {
        // Nothing went on screen, so no event will end the wait: end here, without a callback.
        waitingForAdEnd = false;
        co_return;
    }
    while (waitingForAdEnd) co_await engine::NextFrame{};
    // Runs on a later frame than the show, from the coroutine and not from inside the ad event.
    if (onFinish) onFinish(result);
}

void AdmobAdsProvider::HideAd(AdType type) {
    engine::Log::Info(std::string("HideAd ") + TypeName(type));
    // Full-screen types are only logged; the network's close event ends them.
    if (type != AdType::banner) return;
    shouldShowBanner = false;
    if (bannerView) bannerView->Hide();
}

// Calls the hidden listeners at once, whereas HideAd does not notify them. With the flag cleared,
// a load that finishes later stays hidden too.
void AdmobAdsProvider::HideBanner() {
    shouldShowBanner = false;
    if (bannerView) bannerView->Hide();
    onBannerHided.Invoke();
}
