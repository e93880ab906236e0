/*
 * Simulates an ad network inside the engine's frame loop. Requests are taken at any time, but load
 * results and show handlers are called from Animate(), which moves the network's own clock on by
 * real time. A load's outcome is settled when it is requested and only delivered later. One
 * full-screen ad shows at a time and freezes the game until it ends; further ones wait in a queue.
 * Drawing is left to an optional presenter, and everything else works without one.
 */
#include "engine/ads/AdNetwork.h"

#include <algorithm>

#include "engine/ads/AdObjects.h"
#include "engine/ads/AdsInstance.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace engine::ads {
namespace {

AdNetwork* g_current = nullptr;

}  // namespace

const char* KindName(AdKind kind) {
    switch (kind) {
        case AdKind::Banner: return "banner";
        case AdKind::Interstitial: return "interstitial";
        case AdKind::Rewarded: return "rewarded";
    }
    return "?";
}

// Networks nest: each remembers the one before it and the destructor puts that one back, so they
// must be destroyed in reverse order of creation, and before their engine.
AdNetwork::AdNetwork(Engine& engine, NetworkConfig config)
    : engine_(engine), previous_(g_current), config_(config), random_(config.seed) {
    config_.fill = std::clamp(config_.fill, 0.0f, 1.0f);
    config_.loadDelayMin = std::max(0.0f, config_.loadDelayMin);
    // The delay distribution needs min <= max: a minimum of 2 with a maximum of 1 becomes 2 and 2.
    config_.loadDelayMax = std::max(config_.loadDelayMin, config_.loadDelayMax);
    g_current = this;
    engine_.AddSystem(this);
    // The shared client objects start afresh with each network (tests make several).
    RewardBasedVideoAd::Instance().Reset();
    AdsInstance::Instance().Reset();
}

// Loads still pending are dropped without an answer. A show in progress is ended so that the game
// does not stay frozen, but its closed handler is not called.
AdNetwork::~AdNetwork() {
    waiting_.clear();
    if (shown_) EndShow();
    engine_.RemoveSystem(this);
    g_current = previous_;
}

AdNetwork* AdNetwork::Current() { return g_current; }

bool AdNetwork::IsUnitOf(AdKind kind, std::string_view unit) {
    const std::string prefix = std::string("sim-") + KindName(kind) + "-";
    // The strict comparison asks for something after the prefix: "sim-banner-" alone is refused,
    // "sim-banner-x" passes.
    return unit.size() > prefix.size() && unit.substr(0, prefix.size()) == prefix;
}

AdNetwork::LoadId AdNetwork::Load(AdKind kind, std::string unit, std::function<void(bool, const std::string&)> onResult) {
    PendingLoad load{nextId_++, kind, std::move(unit), 0, false, {}, std::move(onResult)};
    std::uniform_real_distribution<float> delay(config_.loadDelayMin, config_.loadDelayMax);
    load.due = clock_ + delay(random_);
    if (!IsUnitOf(kind, load.unit)) {
        load.message = "unit \"" + load.unit + "\" is not a simulated " + KindName(kind) + " unit";
    } else if (std::find(std::begin(kTestUnits), std::end(kTestUnits), load.unit) != std::end(kTestUnits)) {
        load.filled = true;
    } else {
        std::uniform_real_distribution<float> draw(0, 1);
        // The draw lies in [0, 1), so a fill of 0 never fills and a fill of 1 always does.
        load.filled = draw(random_) < config_.fill;
        if (!load.filled) load.message = "no fill for unit \"" + load.unit + "\"";
    }
    loads_.push_back(std::move(load));
    return loads_.back().id;
}

void AdNetwork::Cancel(LoadId id) {
    std::erase_if(loads_, [id](const PendingLoad& l) { return l.id == id; });
}

void AdNetwork::ShowFullScreen(AdKind kind, ShowEvents events) {
    if (kind == AdKind::Banner) return;
    auto shown = std::make_unique<Shown>();
    shown->kind = kind;
    shown->events = std::move(events);
    shown->countdown = kind == AdKind::Rewarded ? config_.rewardedCountdown : config_.interstitialCountdown;
    // A second ad must not begin over the first: it would save the frozen time scale of 0 as the
    // game's own and restore that at its end.
    if (shown_) waiting_.push_back(std::move(shown));
    else BeginShow(std::move(shown));
}

void AdNetwork::BeginShow(std::unique_ptr<Shown> shown) {
    shown_ = std::move(shown);
    // A phone pauses the app behind a full-screen ad.
    shown_->savedTimeScale = Time::timeScale();
    shown_->savedPause = AudioListener::pause();
    Time::SetTimeScale(0);
    AudioListener::SetPause(true);
    Input::HoldBack(true);
    if (presenter_) presenter_->ShowFullScreen(shown_->kind, shown_->countdown);
}

void AdNetwork::CloseFullScreen() {
    // Only a request: the next Animate() ends the show, so the reward check there still comes
    // first.
    if (shown_) shown_->closeRequested = true;
}

float AdNetwork::countdownLeft() const { return shown_ ? std::max(0.0f, shown_->countdown) : 0; }

void AdNetwork::EndShow() {
    Time::SetTimeScale(shown_->savedTimeScale);
    AudioListener::SetPause(shown_->savedPause);
    Input::HoldBack(false);
    shown_.reset();
}

void AdNetwork::ShowBanner(bool top, bool fullWidth) {
    bannerShowing_ = true;
    if (presenter_) presenter_->ShowBanner(top, fullWidth);
}

void AdNetwork::HideBanner() {
    bannerShowing_ = false;
    if (presenter_) presenter_->HideBanner();
}

void AdNetwork::Animate(float) {
    // Unscaled time, because BeginShow() sets the time scale to 0 and a scaled step would never
    // run the countdown down.
    const float dt = Time::unscaledDeltaTime();
    clock_ += dt;

    // Loads answer in the order they fall due; a callback may start a new load.
    std::vector<PendingLoad> due;
    // Due loads are moved out before any callback runs, so a callback that adds to loads_ cannot
    // upset this loop. A load it starts answers in a later frame at the earliest, even with no
    // delay.
    for (auto it = loads_.begin(); it != loads_.end();) {
        if (it->due <= clock_) {
            due.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const PendingLoad& a, const PendingLoad& b) { return a.due < b.due; });
    for (PendingLoad& l : due)
        if (l.onResult) l.onResult(l.filled, l.message);

    if (!shown_) return;
    if (!shown_->opened) {
        shown_->opened = true;
        ShowEvents events = shown_->events;  // a handler may end the show
        if (events.opening) events.opening();
        if (shown_ && shown_->kind == AdKind::Rewarded && events.started) events.started();
        if (!shown_) return;
    }
    shown_->countdown -= dt;
    // The flag gives the reward once, though the countdown goes on below zero: 0.01 left and a
    // step of 0.02 give -0.01 and the reward. Closing before that point forfeits it.
    if (shown_->kind == AdKind::Rewarded && !shown_->rewarded && shown_->countdown <= 0) {
        shown_->rewarded = true;
        if (shown_->events.rewarded) shown_->events.rewarded();
        if (!shown_) return;
    }
    if (shown_->closeRequested) {
        // Copied out first, since EndShow() destroys the show that holds it.
        std::function<void()> closed = shown_->events.closed;
        EndShow();  // the game runs again before its handlers hear of the close
        if (closed) closed();
        // The closed handler may have begun a new show itself; the queue then waits for that one
        // to end.
        if (!shown_ && !waiting_.empty()) {
            auto next = std::move(waiting_.front());
            waiting_.erase(waiting_.begin());
            BeginShow(std::move(next));
        }
    }
}

}  // namespace engine::ads
