#include "game/core/GameSettings.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"

engine::SettingsFile::Defaults GameSettings::Defaults() {
    return {
        {leaderboardUrl, "http://127.0.0.1:8765"},
        {gameKey, "inchworm"},
        {adsSettingsUrl, "http://127.0.0.1:8765/ads/settings?package="},
        {promoVerticalUrl, "http://127.0.0.1:8765/promo/vertical.png?package="},
        {promoHorizontalUrl, "http://127.0.0.1:8765/promo/horizontal.png?package="},
        {packageId, "com.inchworm.game"},
        // The attribution service's developer key; empty means none is sent.
        {attributionKey, ""},
        {adsFill, "0.9"},
        {adsLoadMin, "1"},
        {adsLoadMax, "3"},
        {adsInterstitialCountdown, "3"},
        {adsRewardedCountdown, "5"},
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

bool GameSettings::installed() { return Current() != nullptr; }

float GameSettings::GetFloat(std::string_view key, float fallback) {
    const std::string& text = Get(key);
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) {
        engine::Log::Warning("settings: " + std::string(key) + " = \"" + text + "\" is not a number; using " + std::to_string(fallback));
        return fallback;
    }
    return v;
}
