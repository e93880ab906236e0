#pragma once
// The game's entries in the settings file: the outside services' addresses and keys. Defaults point
// at the local services stand-in that the run command starts.
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpOptions.h"
#include "engine/platform/SettingsFile.h"

class GameSettings {
public:
    static constexpr const char* leaderboardUrl = "leaderboard.url";      // base address of the leaderboard server
    static constexpr const char* gameKey = "leaderboard.game";            // this game's key on that server
    static constexpr const char* adsSettingsUrl = "ads.settings.url";     // followed by the package identifier
    static constexpr const char* promoVerticalUrl = "ads.promo.vertical.url";      // portrait promotion picture, ditto
    static constexpr const char* promoHorizontalUrl = "ads.promo.horizontal.url";  // landscape promotion picture, ditto
    static constexpr const char* packageId = "app.package";
    static constexpr const char* attributionKey = "analytics.attribution.key";  // 22 letters and digits; empty: none
    // Seconds one request to an outside service may take in all: the leaderboard and the ads
    // settings, and a promotion picture.
    static constexpr const char* requestTimeout = "net.timeout";
    static constexpr const char* pictureTimeout = "net.timeout.picture";
    // The simulated ad network.
    static constexpr const char* adsFill = "ads.fill";                    // 0..1 share of loads that fill; 0: no ads at all
    static constexpr const char* adsLoadMin = "ads.load.min";             // seconds a load takes, at least
    static constexpr const char* adsLoadMax = "ads.load.max";             // and at most
    static constexpr const char* adsInterstitialCountdown = "ads.countdown.interstitial";  // seconds
    static constexpr const char* adsRewardedCountdown = "ads.countdown.rewarded";          // seconds to the reward
    // Desktop comforts, chosen in the settings menu.
    static constexpr const char* fullscreen = "window.fullscreen";        // "1" or "0"
    static constexpr const char* stepKeys = "keys.step";                  // key names, comma-separated
    static constexpr const char* ghost = "play.ghost";                    // "1": show the best run as a ghost
    static constexpr const char* assistSpeed = "play.assist";             // game speed in percent: 100, 80, 60, 50
    // The title's social page buttons; empty opens nothing.
    static constexpr const char* socialLinkFB = "social.link.fb";
    static constexpr const char* socialLinkVK = "social.link.vk";

    static engine::SettingsFile::Defaults Defaults();

    // The settings of this run, opened by the app; tests install their own.
    static void Install(engine::SettingsFile* file);
    static const std::string& Get(std::string_view key);
    static bool installed() { return Current() != nullptr; }
    // Stores a value into the settings file; false when none is installed or it cannot be written.
    static bool Set(std::string_view key, const std::string& value);
    // The step keys of a "keys.step" value ("space,up"): lower case, blanks trimmed, empties dropped.
    static std::vector<std::string> ParseKeys(std::string_view value);
    static std::string JoinKeys(const std::vector<std::string>& keys);
    // The value as a number; `fallback` (and one log line) when it is not one.
    static float GetFloat(std::string_view key, float fallback);

    // Request limits for an outside service: the total time from `timeoutKey` (its default without
    // settings or for a value that is not a positive number), at most 2 s of it to connect, and
    // answers up to `maxBytes`.
    static engine::HttpOptions RequestOptions(std::string_view timeoutKey, std::size_t maxBytes);

    // The assist speeds the settings menu offers, in percent; 100 is assist off.
    static constexpr int kAssistSpeeds[] = {100, 80, 60, 50};
    // The stored assist speed: one of kAssistSpeeds, 100 for anything else or with no settings.
    static int AssistPercent();
    static bool GhostOn() { return installed() && Get(ghost) == "1"; }

private:
    static engine::SettingsFile*& Current();
};
