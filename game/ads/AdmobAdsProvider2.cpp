/*
 * Serves banner, interstitial and rewarded ads through one network object that reports back by
 * event name. Init reads the settings, installs the three event handlers and sends the first
 * requests. After that the handlers set flags, and PerFrame turns these into new requests and log
 * lines. A full-screen show runs in ShowAdCoroutine, which sets showing and waitingForAdEnd, then
 * sleeps until a close or reward event clears them. Init must come first, since admob is null
 * until then and IsAdReady reports nothing ready.
 */
#include "game/ads/AdmobAdsProvider2.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "game/ads/AdsSettings.h"
#include "game/core/Logger.h"

using engine::ads::AdsInstance;

void AdmobAdsProvider2::Init() {
    // Each lookup passes the current field as its default, so the designer values stand in for
    // keys that the settings do not have.
    if (AdsSettings* s = adsSettings.get()) {
        bannerId = s->GetValue("ADMOBBANNERID", bannerId);
        interstitialId = s->GetValue("ADMOBINTERSTITIALID", interstitialId);
        rewardedVideoId = s->GetValue("ADMOBREWARDEDVIDEOID", rewardedVideoId);
        bannerAtTop = s->GetValue("BANNERATTOP", bannerAtTop);
        smartBanner = s->GetValue("SMARTBANNER", smartBanner);
        // The key starts with the object's name, so providers on different objects can have their
        // own chance in one table: an object named "A" reads "ACHANCE".
        chance = s->GetValue(gameObject()->name + "CHANCE", chance);
    }
    admob = &AdsInstance::Instance();
    AdsInstance::Properties properties;
    properties.maxAdContentRating = rating;
    // The instance outlives this component: the handlers check that it still exists.
    engine::Ref<AdmobAdsProvider2> self(this);
    // The handlers go in before Initialize and the first requests, so that an event caused by
    // these finds its handler.
    admob->bannerEventHandler = [self](const std::string& e, const std::string& m) { if (self) self->onAdmobBannerEvent(e, m); };
    admob->interstitialEventHandler = [self](const std::string& e, const std::string& m) { if (self) self->onAdmobEvent(e, m); };
    admob->rewardedVideoEventHandler = [self](const std::string& e, const std::string& m) { if (self) self->onRewardedVideoEvent(e, m); };
    admob->Initialize(appId, properties);
    if (useBanner) RequestBanner();
    RequestInterstitial();
    RequestRewardedVideo();
    update = [this] { PerFrame(); };
    inited = true;
}

void AdmobAdsProvider2::RequestBanner() {
    requestBanner = false;
    engine::Log::Info("Request banner admob2");
    admob->ShowBannerRelative(bannerId, AdsInstance::Size::AdaptiveFullWidth, AdsInstance::Position::BottomCenter, 0,
                              "defaultBanner");
}

void AdmobAdsProvider2::RequestInterstitial() {
    requestInterstitial = false;
    admob->LoadInterstitial(interstitialId);
}

void AdmobAdsProvider2::RequestRewardedVideo() {
    requestRewardedVideo = false;
    admob->LoadRewardedVideo(rewardedVideoId);
}

// A timer counts down only while its request flag is set: after a failed load, frames of 0.5 s
// bring the retry on the fourth. The Request methods clear the flag, so one failure leads to one
// retry.
void AdmobAdsProvider2::PerFrame() {
    const float dt = engine::Time::unscaledDeltaTime();
    if (requestBanner && (requestBannerTimer -= dt) <= 0) RequestBanner();
    if (requestInterstitial && (requestInterstitialTimer -= dt) <= 0) RequestInterstitial();
    if (requestRewardedVideo && (requestRewardedVideoTimer -= dt) <= 0) RequestRewardedVideo();
    if (!messages.empty()) {
        std::vector<std::string> lines;
        // The swap empties the queue before logging, so a line added meanwhile waits for the next
        // frame and does not disturb the loop.
        lines.swap(messages);
        for (const std::string& m : lines) VexoUtils::Logger::Instance()->Log(m + " | " + provider);
    }
}

void AdmobAdsProvider2::onAdmobBannerEvent(const std::string& eventName, const std::string& msg) {
    messages.push_back("handler onAdmobBannerEvent---" + eventName + "   " + msg);
    if (eventName == AdsInstance::onAdLoaded) {
        bannerLoaded = true;
        messages.push_back("Banner loaded");
        if (shouldShowBanner) onBannerShowed.Invoke();
    } else if (eventName == AdsInstance::onAdFailedToLoad) {
        requestBanner = true;
        requestBannerTimer = kReloadDelay;
        bannerLoaded = false;
        messages.push_back("Banner failed");
        onBannerHided.Invoke();
    } else if (eventName == AdsInstance::onAdClosed) {
        bannerLoaded = false;
        onBannerHided.Invoke();
    }
}

void AdmobAdsProvider2::onAdmobEvent(const std::string& eventName, const std::string& msg) {
    messages.push_back("handler onAdmobEvent---" + eventName + "   " + msg);
    if (eventName == AdsInstance::onAdFailedToLoad) {
        requestInterstitial = true;
        requestInterstitialTimer = kReloadDelay;
    } else if (eventName == AdsInstance::onAdClosed) {
        showing = false;
        waitingForAdEnd = false;
        // A shown ad is used up, so the next one is requested. The timer is not rewound here: the
        // request waits for what is left of it, 2 s if it has never run, or goes out at the next
        // PerFrame if it has run out.
        requestInterstitial = true;
        result = true;
    }
}

void AdmobAdsProvider2::onRewardedVideoEvent(const std::string& eventName, const std::string& msg) {
    if (eventName == AdsInstance::onRewarded) {
        messages.push_back("handler onRewardedVideoEvent---" + eventName + "  rewarded: " + msg);
        // The reward ends the wait without waiting for the close. A close that follows leaves
        // result alone; a close without a reward leaves the false that ShowAdCoroutine set, and
        // that is what the callback then gets.
        showing = false;
        waitingForAdEnd = false;
        result = true;
        return;
    }
    messages.push_back("handler onRewardedVideoEvent---" + eventName + "   " + msg);
    if (eventName == AdsInstance::onAdFailedToLoad) {
        requestRewardedVideo = true;
        requestRewardedVideoTimer = kReloadDelay;
    } else if (eventName == AdsInstance::onAdClosed) {
        showing = false;
        requestRewardedVideo = true;
        waitingForAdEnd = false;
    }
}

bool AdmobAdsProvider2::IsAdReady(AdType type) {
    // While a full-screen ad is up, no type counts as ready, not even a loaded banner.
    if (showing || !admob) return false;
    switch (type) {
        case AdType::banner: return bannerLoaded;
        case AdType::interstitial:
        case AdType::skipablevideo: return admob->IsInterstitialReady();
        case AdType::unskipablevideo: return admob->IsRewardedVideoReady();
    }
    return false;
}

void AdmobAdsProvider2::ShowAd(AdType type, OnFinish onFinish) {
    if (!inited) Init();
    if (!inited) return;
    if (type == AdType::banner) {
        // Init has already requested the banner if useBanner is set, so only the wish is recorded
        // here; the callback is not called.
        shouldShowBanner = true;
        return;
    }
    if (!showing) StartCoroutine(ShowAdCoroutine(type, std::move(onFinish)));
}

engine::Routine AdmobAdsProvider2::ShowAdCoroutine(AdType type, OnFinish onFinish) {
    while (waitingForAdEnd) co_await engine::NextFrame{};
    // Set only after any earlier ad has ended, as both fields are shared by all shows. Clearing
    // result keeps the last ad's true from reaching this callback.
    waitingForAdEnd = true;
    result = false;
    if (type == AdType::unskipablevideo) {
        if (admob->IsRewardedVideoReady()) {
            // Set before the show call: if the close event came during that call, setting it
            // afterwards would leave showing stuck at true.
            showing = true;
            admob->ShowRewardedVideo();
        }
    } else if (admob->IsInterstitialReady()) {
        showing = true;
        admob->ShowInterstitial();
    }
    if (!showing) {
        // Nothing went on screen, so no event will end the wait: end here, without a callback.
        waitingForAdEnd = false;
        co_return;
    }
    while (waitingForAdEnd) co_await engine::NextFrame{};
    if (onFinish) onFinish(result);
}

void AdmobAdsProvider2::HideAd(AdType type) {
    if (type != AdType::banner) return;
    shouldShowBanner = false;
    if (admob) admob->RemoveAllBanners();
}

void AdmobAdsProvider2::HideBanner() {
    shouldShowBanner = false;
    if (admob) admob->RemoveAllBanners();
}
