/*
 * Turns calls on the ad objects into requests to the current AdNetwork, and the network's answers
 * into events. A load keeps its id until the answer comes; the answer clears the id, records
 * whether the ad filled and then raises loaded or failed. A full-screen show needs a filled ad and
 * uses it up, so the next show needs another load. Without a current network, loads and
 * full-screen shows return and change nothing.
 */
#include "engine/ads/AdObjects.h"

namespace engine::ads {
namespace {

// The network's ids start at 1, so 0 is free to mean that no load is pending.
void CancelLoad(AdNetwork::LoadId& id) {
    if (id != 0)
        if (AdNetwork* n = AdNetwork::Current()) n->Cancel(id);
    id = 0;
}

}  // namespace

// ---- banner view

BannerView::BannerView(std::string unit, BannerSize size, BannerPosition position)
    : unit_(std::move(unit)), size_(size), position_(position) {}

BannerView::~BannerView() { Destroy(); }

void BannerView::LoadAd(const AdRequest&) {
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    CancelLoad(load_);
    load_ = n->Load(AdKind::Banner, unit_, [this](bool filled, const std::string& message) {
        // Cleared before the events, so a listener that calls LoadAd again keeps the new id.
        load_ = 0;
        loaded_ = filled;
        if (filled) {
            // A loaded banner appears unless it was hidden.
            if (shown_) Show();
            onAdLoaded.Invoke();
        } else {
            onAdFailedToLoad.Invoke(message);
        }
    });
    // A new load asks to be shown by itself; a Hide while it is pending clears the flag, and the
    // banner then loads unseen.
    shown_ = true;
}

void BannerView::Show() {
    shown_ = true;
    if (loaded_)
        if (AdNetwork* n = AdNetwork::Current()) n->ShowBanner(position_ == BannerPosition::Top, size_ == BannerSize::FullWidthAdaptive);
}

void BannerView::Hide() {
    // Hiding a view that shows nothing must leave the network's one banner strip alone, as another
    // view may be using it.
    const bool was = shown_ && loaded_;
    shown_ = false;
    if (was)
        if (AdNetwork* n = AdNetwork::Current()) n->HideBanner();
}

void BannerView::Destroy() {
    CancelLoad(load_);
    // Hide reads loaded_, so it must run before the flag is cleared.
    Hide();
    loaded_ = false;
}

// ---- interstitial

InterstitialAd::InterstitialAd(std::string unit) : unit_(std::move(unit)) {}

InterstitialAd::~InterstitialAd() { Destroy(); }

void InterstitialAd::LoadAd(const AdRequest& request) {
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    request_ = request;
    CancelLoad(load_);
    load_ = n->Load(AdKind::Interstitial, unit_, [this](bool filled, const std::string& message) {
        load_ = 0;
        loaded_ = filled;
        if (filled) onAdLoaded.Invoke();
        else onAdFailedToLoad.Invoke(message);
    });
}

void InterstitialAd::Show() {
    AdNetwork* n = AdNetwork::Current();
    if (!n || !loaded_) return;
    // A show can outlast this object or its Destroy. Both release the token, and the callbacks
    // test it before they touch this.
    std::weak_ptr<bool> alive = alive_;
    ShowEvents events;
    events.opening = [this, alive] { if (!alive.expired()) onAdOpening.Invoke(); };
    events.closed = [this, alive] { if (!alive.expired()) onAdClosed.Invoke(); };
    n->ShowFullScreen(AdKind::Interstitial, std::move(events));
    loaded_ = false;
}

void InterstitialAd::Destroy() {
    CancelLoad(load_);
    loaded_ = false;
    alive_ = std::make_shared<bool>(true);  // a show still on screen no longer reaches these events
}

// ---- rewarded video

RewardBasedVideoAd& RewardBasedVideoAd::Instance() {
    static RewardBasedVideoAd shared;
    return shared;
}

void RewardBasedVideoAd::LoadAd(const AdRequest& request, const std::string& unit) {
    AdNetwork* n = AdNetwork::Current();
    if (!n) return;
    request_ = request;
    CancelLoad(load_);
    load_ = n->Load(AdKind::Rewarded, unit, [this](bool filled, const std::string& message) {
        load_ = 0;
        loaded_ = filled;
        if (filled) onAdLoaded.Invoke();
        else onAdFailedToLoad.Invoke(message);
    });
}

void RewardBasedVideoAd::Show() {
    AdNetwork* n = AdNetwork::Current();
    if (!n || !loaded_) return;
    ShowEvents events;
    events.opening = [this] { onAdOpening.Invoke(); };
    events.started = [this] { onAdStarted.Invoke(); };
    events.rewarded = [this] { onAdRewarded.Invoke("coins"); };
    events.closed = [this] { onAdClosed.Invoke(); };
    n->ShowFullScreen(AdKind::Rewarded, std::move(events));
    loaded_ = false;
}

void RewardBasedVideoAd::Reset() { *this = RewardBasedVideoAd(); }

}  // namespace engine::ads
