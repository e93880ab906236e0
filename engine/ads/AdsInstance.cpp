/*
 * Runs a banner, an interstitial and a rewarded video through the current AdNetwork and reports
 * each to its own handler. In all three a load replaces the pending one, and the answer updates id
 * and flag before the handler runs. A full-screen show needs its ready flag and clears it. The
 * banner has no show step of its own: it appears when its load fills while it is still wanted.
 */
#include "engine/ads/AdsInstance.h"

namespace engine::ads {
namespace {

// Callers have already checked that a network exists, hence the reference.
void Restart(AdNetwork& n, AdNetwork::LoadId& id) {
    if (id != 0) n.Cancel(id);
    id = 0;
}

}  // namespace

AdsInstance& AdsInstance::Instance() {
    static AdsInstance instance;
    return instance;
}

// An unset handler is skipped, since calling an empty std::function throws.
void AdsInstance::Raise(const Handler& h, const char* name, const std::string& message) {
    if (h) h(name, message);
}

void AdsInstance::Initialize(const std::string&, const Properties& properties) {
    properties_ = properties;
    initialized_ = true;
}

// Only the unit has an effect; the banner goes to the bottom at full width, the one choice each
// enum offers.
void AdsInstance::ShowBannerRelative(const std::string& unit, Size, Position, int, const std::string&) {
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    bannerWanted_ = true;
    Restart(*n, bannerLoad_);
    bannerLoad_ = n->Load(AdKind::Banner, unit, [this](bool filled, const std::string& message) {
        // If load 7 answers and the handler starts load 8, clearing the id after the handler would
        // lose the 8.
        bannerLoad_ = 0;
        bannerLoaded_ = filled;
        if (filled && bannerWanted_)
            if (AdNetwork* net = AdNetwork::Current()) net->ShowBanner(false, true);
        Raise(bannerEventHandler, filled ? onAdLoaded : onAdFailedToLoad, message);
    });
}

void AdsInstance::RemoveAllBanners() {
    // Withdrawn before the network check, so a fill that still arrives puts no banner up.
    bannerWanted_ = false;
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    Restart(*n, bannerLoad_);
    if (bannerLoaded_) {
        // Cleared before the handler runs, so a repeated call, even from inside it, raises no
        // second onAdClosed.
        bannerLoaded_ = false;
        n->HideBanner();
        Raise(bannerEventHandler, onAdClosed, "");
    }
}

void AdsInstance::LoadInterstitial(const std::string& unit) {
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    Restart(*n, interstitialLoad_);
    interstitialLoad_ = n->Load(AdKind::Interstitial, unit, [this](bool filled, const std::string& message) {
        interstitialLoad_ = 0;
        interstitialReady_ = filled;
        Raise(interstitialEventHandler, filled ? onAdLoaded : onAdFailedToLoad, message);
    });
}

void AdsInstance::ShowInterstitial() {
    AdNetwork* n = AdNetwork::Current();
    if (!n || !interstitialReady_) return;
    ShowEvents events;
    events.opening = [this] { Raise(interstitialEventHandler, onAdOpened, ""); };
    events.closed = [this] { Raise(interstitialEventHandler, onAdClosed, ""); };
    n->ShowFullScreen(AdKind::Interstitial, std::move(events));
    interstitialReady_ = false;
}

void AdsInstance::LoadRewardedVideo(const std::string& unit) {
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    Restart(*n, rewardedLoad_);
    rewardedLoad_ = n->Load(AdKind::Rewarded, unit, [this](bool filled, const std::string& message) {
        rewardedLoad_ = 0;
        rewardedReady_ = filled;
        Raise(rewardedVideoEventHandler, filled ? onAdLoaded : onAdFailedToLoad, message);
    });
}

void AdsInstance::ShowRewardedVideo() {
    AdNetwork* n = AdNetwork::Current();
    if (!n || !rewardedReady_) return;
    ShowEvents events;
    events.opening = [this] { Raise(rewardedVideoEventHandler, onAdOpened, ""); };
    events.started = [this] { Raise(rewardedVideoEventHandler, onAdStarted, ""); };
    // The message carries the reward type here; the other show events pass empty text.
    events.rewarded = [this] { Raise(rewardedVideoEventHandler, onRewarded, "coins"); };
    events.closed = [this] { Raise(rewardedVideoEventHandler, onAdClosed, ""); };
    n->ShowFullScreen(AdKind::Rewarded, std::move(events));
    rewardedReady_ = false;
}

void AdsInstance::Reset() { *this = AdsInstance(); }

}  // namespace engine::ads
