#pragma once
// The game's entries in the settings file: the outside services' addresses and keys. Defaults point
// at the local services stand-in that the run command starts.
#include <string>
#include <string_view>

#include "engine/platform/SettingsFile.h"

class GameSettings {
public:
    static constexpr const char* leaderboardUrl = "leaderboard.url";      // base address of the leaderboard server
    static constexpr const char* gameKey = "leaderboard.game";            // this game's key on that server
    static constexpr const char* adsSettingsUrl = "ads.settings.url";     // followed by the package identifier
    static constexpr const char* promoUrl = "ads.promo.url";              // base address of promotion pictures
    static constexpr const char* packageId = "app.package";
    static constexpr const char* attributionKey = "analytics.attribution.key";

    static engine::SettingsFile::Defaults Defaults();

    // The settings of this run, opened by the app; tests install their own.
    static void Install(engine::SettingsFile* file);
    static const std::string& Get(std::string_view key);
    static bool Installed() { return Current() != nullptr; }

private:
    static engine::SettingsFile*& Current();
};
