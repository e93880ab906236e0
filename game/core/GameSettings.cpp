#include "game/core/GameSettings.h"

#include <cassert>

engine::SettingsFile::Defaults GameSettings::Defaults() {
    return {
        {leaderboardUrl, "http://127.0.0.1:8765"},
        {gameKey, "inchworm"},
        {adsSettingsUrl, "http://127.0.0.1:8765/ads/settings?package="},
        {promoUrl, "http://127.0.0.1:8765/promo/"},
        {packageId, "com.inchworm.game"},
        // The attribution service's developer key; empty means none is sent.
        {attributionKey, ""},
    };
}

engine::SettingsFile*& GameSettings::Current() {
    static engine::SettingsFile* current = nullptr;
    return current;
}

void GameSettings::Install(engine::SettingsFile* file) { Current() = file; }

const std::string& GameSettings::Get(std::string_view key) {
    assert(Current() && "no settings installed");
    return Current()->Get(key);
}
