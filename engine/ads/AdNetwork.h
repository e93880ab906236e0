#pragma once
// A small in-process ad network standing in for the advertising libraries: nothing is downloaded
// and nothing leaves the machine. Clients (BannerView, InterstitialAd, RewardedVideoAd, AdsInstance)
// load ads for unit identifiers and show them; the network answers from its own per-frame pump
// (the Animate phase, unscaled time), on the main thread, in the order a real library does.
//
// - Units have the form "sim-<kind>-<name>", kind "banner", "interstitial" or "rewarded"; any other
//   unit, or one of another kind, fails its load with a message naming it.
// - The published test units "sim-banner-test", "sim-interstitial-test" and "sim-rewarded-test"
//   always fill; others fill with probability `fill`, after a load delay drawn in [min, max].
// - Draws come from the network's own seeded generator, never from the engine's shared one, so
//   replays stay exact whatever the ads do.
// - A full-screen show pauses the game (time scale 0, audio paused; both restored after), holds
//   all input back but the UI's pointer, and asks the presenter (the overlay panel) to show it.
//   A rewarded video raises rewarded when its countdown ends; the close raises closed.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace engine::ads {

enum class AdKind { Banner, Interstitial, Rewarded };
const char* KindName(AdKind kind);  // "banner", "interstitial", "rewarded"

struct NetworkConfig {
    float fill = 0.9f;                 // 0..1; 0 turns every ad off
    float loadDelayMin = 1, loadDelayMax = 3;  // seconds, real time
    float interstitialCountdown = 3;   // whole seconds before the close counts as finished
    float rewardedCountdown = 5;       // seconds until the reward
    uint64_t seed = 0;
};

// Draws the full-screen ad and the banner strip (the game's overlay). It calls
// AdNetwork::CloseFullScreen when the player closes the ad.
class Presenter {
public:
    virtual ~Presenter() = default;
    virtual void ShowFullScreen(AdKind kind, float countdown) = 0;
    virtual void ShowBanner(bool top, bool fullWidth) = 0;
    virtual void HideBanner() = 0;
};

struct ShowEvents {
    std::function<void()> opening, started, rewarded, closed, leftApplication;
};

class AdNetwork final : public EngineSystem {
public:
    static constexpr const char* kTestUnits[] = {"sim-banner-test", "sim-interstitial-test", "sim-rewarded-test"};
    using LoadId = uint64_t;

    // Joins `engine`'s frame and becomes the current network until destroyed.
    AdNetwork(Engine& engine, NetworkConfig config);
    ~AdNetwork() override;
    static AdNetwork* Current();

    const NetworkConfig& config() const { return config_; }
    void SetPresenter(Presenter* presenter) { presenter_ = presenter; }

    // Starts loading; onResult(filled, message) comes from a later pump. Cancel drops it silently.
    LoadId Load(AdKind kind, std::string unit, std::function<void(bool filled, const std::string& message)> onResult);
    void Cancel(LoadId id);
    // Whether `unit` names a simulated unit of `kind`.
    static bool IsUnitOf(AdKind kind, std::string_view unit);

    // Shows a full-screen ad; one asked for while another is on screen waits for its close.
    void ShowFullScreen(AdKind kind, ShowEvents events);
    bool fullScreenShowing() const { return static_cast<bool>(shown_); }
    // The player closed the ad (the presenter's close button).
    void CloseFullScreen();
    float countdownLeft() const;  // seconds; 0 when none shows

    void ShowBanner(bool top, bool fullWidth);
    void HideBanner();
    bool bannerShowing() const { return bannerShowing_; }

    void Animate(float dt) override;  // the pump

private:
    struct PendingLoad {
        LoadId id;
        AdKind kind;
        std::string unit;
        double due;  // network clock
        bool filled;
        std::string message;
        std::function<void(bool, const std::string&)> onResult;
    };
    struct Shown {
        AdKind kind;
        ShowEvents events;
        float countdown;
        bool opened = false, rewarded = false, closeRequested = false;
        float savedTimeScale = 1;
        bool savedPause = false;
    };
    void BeginShow(std::unique_ptr<Shown> shown);
    void EndShow();

    Engine& engine_;
    AdNetwork* previous_;
    NetworkConfig config_;
    std::mt19937_64 random_;
    Presenter* presenter_ = nullptr;
    double clock_ = 0;
    LoadId nextId_ = 1;
    std::vector<PendingLoad> loads_;
    std::unique_ptr<Shown> shown_;
    std::vector<std::unique_ptr<Shown>> waiting_;
    bool bannerShowing_ = false;
};

}  // namespace engine::ads
