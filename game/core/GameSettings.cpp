/*
 * Turns the text entries of one installed settings file into typed values for the rest of the
 * game. Install puts a plain pointer behind Current(), and nothing here deletes it, so the file
 * must stay alive while it is installed. Get and GetFloat need that pointer to be set, while
 * RequestOptions, Set and AssistPercent also work without one. Text that does not convert falls
 * back to a usable value instead of failing.
 */
#include "game/core/GameSettings.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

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
        {requestTimeout, "5"},
        {pictureTimeout, "15"},
        {adsFill, "0.9"},
        {adsLoadMin, "1"},
        {adsLoadMax, "3"},
        {adsInterstitialCountdown, "3"},
        {adsRewardedCountdown, "5"},
        {fullscreen, "0"},
        {stepKeys, "space,up"},
        {ghost, "1"},
        {assistSpeed, "100"},
        {socialLinkFB, ""},
        {socialLinkVK, ""},
    };
}

// The function-local static is initialised on first use, so the order of other static initialisers
// does not matter. Returning a reference lets Install assign through it.
engine::SettingsFile*& GameSettings::Current() {
    static engine::SettingsFile* current = nullptr;
    return current;
}

void GameSettings::Install(engine::SettingsFile* file) { Current() = file; }

const std::string& GameSettings::Get(std::string_view key) {
    assert(Current() && "no settings installed");
    return Current()->Get(key);
}

float GameSettings::GetFloat(std::string_view key, float fallback) {
    const std::string& text = Get(key);
    char* end = nullptr;
    // strtof never clears errno, so an old error would otherwise reject a good number.
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // The end pointer must reach the end of the text, so "5s" and "5 " fall back. errno catches
    // overflow such as "1e99", and isfinite catches "inf" and "nan".
    if (text.empty() || errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) {
        engine::Log::Warning("settings: " + std::string(key) + " = \"" + text + "\" is not a number; using " + std::to_string(fallback));
        return fallback;
    }
    return v;
}

engine::HttpOptions GameSettings::RequestOptions(std::string_view timeoutKey, std::size_t maxBytes) {
    const auto defaults = Defaults();
    // A key that is not in the defaults table gets 5 seconds; pictureTimeout finds its own entry
    // and gets 15.
    float fallback = 5;
    for (const auto& [key, value] : defaults)
        if (key == timeoutKey) fallback = std::strtof(value.c_str(), nullptr);
    float seconds = installed() ? GetFloat(timeoutKey, fallback) : fallback;
    // An hour at most: a larger value would overflow the milliseconds curl takes.
    if (!(seconds > 0) || seconds > 3600) seconds = fallback;
    engine::HttpOptions o;
    // 2.5 becomes 2500 ms, while 0.0004 truncates to 0 and is raised to 1, because curl takes a
    // zero timeout as no limit.
    const auto total = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    o.totalTimeout = std::max(total, std::chrono::milliseconds(1));
    o.connectTimeout = std::min(o.totalTimeout, std::chrono::milliseconds(2000));
    o.maxBytes = maxBytes;
    return o;
}

bool GameSettings::Set(std::string_view key, const std::string& value) {
    return Current() && Current()->Set(key, value);
}

// Cuts off one part per pass, so " Space,,UP " gives {"space", "up"}. Without a further comma the
// part is the whole rest and value becomes empty, which ends the loop.
std::vector<std::string> GameSettings::ParseKeys(std::string_view value) {
    std::vector<std::string> keys;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        std::string_view part = value.substr(0, comma);
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        if (part.empty()) continue;
        std::string key(part);
        // tolower is undefined for negative char values, hence the cast to unsigned char.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        keys.push_back(std::move(key));
    }
    return keys;
}

std::string GameSettings::JoinKeys(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "" : ",") + k;
    return out;
}

int GameSettings::AssistPercent() {
    if (!installed()) return 100;
    // Compares text, not numbers: "80" gives 80, but "080" or "80.0" gives 100.
    const std::string& value = Get(assistSpeed);
    for (int speed : kAssistSpeeds)
        if (value == std::to_string(speed)) return speed;
    return 100;
}
