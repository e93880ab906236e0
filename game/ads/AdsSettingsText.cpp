/*
 * Turns the settings text into key/value settings and per-level ad switches, and answers queries
 * on them. ApplySettings drives the path: ParseMeta collects pairs in document order, ApplyList
 * splits the two comma lists out of them, and AddSetting fills the map that the GetValue overloads
 * read. The number helpers accept whole texts only, so a malformed value gives the caller's
 * default. The switches also go to the player prefs, from which RestorePrefs rereads them.
 */
#include "game/ads/AdsSettings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/xml/XmlDocument.h"
#include "game/ads/AdsSettingsText.h"

using ads_text::IntOrZero;
using ads_text::Lookup;
using ads_text::ParseFloat;
using ads_text::ParseInt;
using ads_text::Trim;

namespace ads_text {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool ParseInt(std::string_view s, int& out) {
    s = Trim(s);
    // from_chars takes a leading minus but no plus, so the plus is dropped first; a lone "+" then
    // counts as empty.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // "12px" returns false although out already holds 12, so callers must test the result before
    // using out.
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) {
    const std::string text(Trim(s));
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // errno catches a number out of range and end catches trailing characters; unlike ParseInt,
    // out keeps its value on failure.
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    out = v;
    return true;
}

int IntOrZero(std::string_view s) {
    int v = 0;
    return ParseInt(s, v) ? v : 0;
}

std::string Lookup(const std::vector<std::pair<std::string, std::string>>& entries, std::string_view key, bool& found) {
    for (const auto& [k, v] : entries)
        if (k == key) {
            found = true;
            return v;
        }
    found = false;
    return {};
}

}  // namespace ads_text

// Only the integer 1 means true: "0" and "2" give false, while "true" is no integer and gives the
// default.
bool AdsSettings::GetValue(std::string_view key, bool defaultVal) const {
    int v = 0;
    const auto it = settings.find(key);
    return it != settings.end() && ParseInt(it->second, v) ? v == 1 : defaultVal;
}

int AdsSettings::GetValue(std::string_view key, int defaultVal) const {
    int v = 0;
    const auto it = settings.find(key);
    return it != settings.end() && ParseInt(it->second, v) ? v : defaultVal;
}

float AdsSettings::GetValue(std::string_view key, float defaultVal) const {
    float v = 0;
    const auto it = settings.find(key);
    return it != settings.end() && ParseFloat(it->second, v) ? v : defaultVal;
}

std::string AdsSettings::GetValue(std::string_view key, const std::string& defaultVal) const {
    const auto it = settings.find(key);
    return it != settings.end() ? it->second : defaultVal;
}

// A level outside the list shows the banner, so a short or empty list switches nothing off for the
// levels it does not reach.
bool AdsSettings::ShouldShowTopBanner(int level) const {
    if (level >= 0 && static_cast<size_t>(level) < showTopBanner.size()) return showTopBanner[static_cast<size_t>(level)];
    return true;
}

bool AdsSettings::ShouldShowInterstitial(int level) const {
    if (!showAdsOnLoad) return false;
    if (level >= 0 && static_cast<size_t>(level) < showAds.size()) return showAds[static_cast<size_t>(level)];
    return true;
}

// The first repeated name ends the whole collection, not just its element: a=1, b=2, a=3, c=4
// gives a=1 and b=2, without c. Empty or oversized text gives no entries.
std::vector<std::pair<std::string, std::string>> AdsSettings::ParseMeta(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    if (text.empty() || text.size() > kMaxTextBytes) return out;
    engine::XmlDocument doc;
    doc.Parse(text, true);  // what was read before a fault still counts
    bool stop = false;
    doc.WalkElements([&](const engine::XmlElement& e, int depth) {
        if (depth > kMaxDepth || e.localName() != "META") return true;
        e.ForEachChild([&](const engine::XmlElement& child) {
            if (stop) return;
            std::string value = child.innerText();
            std::string key(child.localName());
            // Tested before the duplicate check, so an element without text neither adds an entry
            // nor ends the collection.
            if (value.empty() || key.empty()) return;  // "<a:>" has no local name to be a key
            for (const auto& entry : out)
                if (entry.first == key) {
                    stop = true;
                    return;
                }
            out.emplace_back(std::move(key), std::move(value));
        });
        return !stop;
    });
    return out;
}

// Splits the list stored under key into flags and numbered entries: SHOWADS with "1, 0,1" sets on,
// off, on and adds SHOWADS0=1, SHOWADS1=0, SHOWADS2=1. Flags beyond the new items keep their
// earlier value, and an absent key changes nothing.
void AdsSettings::ApplyList(std::vector<std::pair<std::string, std::string>>& parsed, const std::string& key,
                            std::vector<bool>& list, std::vector<std::pair<std::string, std::string>>& added) {
    bool found = false;
    std::string value = Lookup(parsed, key, found);
    if (!found) return;
    std::string compact(Trim(value));
    std::erase(compact, ' ');
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = compact.find(',', start);
        // Empty items are kept so that positions still match levels: "1,,0" gives three items, the
        // middle one off.
        items.push_back(compact.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (size_t k = 0; k < items.size(); ++k) {
        int v = 0;
        const bool on = ParseInt(items[k], v) && v == 1;
        if (k < list.size()) list[k] = on;
        else list.push_back(on);
        added.emplace_back(key + std::to_string(k), items[k]);
    }
    std::erase_if(parsed, [&](const auto& entry) { return entry.first == key; });
}

void AdsSettings::ApplySettings(const std::string& text) {
    settings.clear();
    std::vector<std::pair<std::string, std::string>> parsed = ParseMeta(text);
    std::vector<std::pair<std::string, std::string>> added;
    bool found = false;
    const std::string ver = Lookup(parsed, "IMAGEVER", found);
    // With imageVer 2, IMAGEVER 3 gives "1" and IMAGEVER 2 gives "0"; OwnAdsProvider reads the
    // result in Init to choose between cache and download.
    if (found) added.emplace_back("UPDATEIMAGE", imageVer < IntOrZero(ver) ? "1" : "0");
    ApplyList(parsed, "SHOWADS", showAds, added);
    ApplyList(parsed, "SHOWTOPBANNER", showTopBanner, added);
    // Derived entries go in first, so an entry of the same name in the text itself replaces them.
    for (const auto& [k, v] : added) AddSetting(k, v);
    for (const auto& [k, v] : parsed) AddSetting(k, v);
    StorePrefs();
    engine::PlayerPrefs::Instance().SetInt(kFirstLaunchPref, 0);
    ready = true;
}

void AdsSettings::AddSetting(const std::string& key, const std::string& val) { settings[key] = val; }

void AdsSettings::StorePrefs() {
    for (size_t k = 0; k < showAds.size(); ++k) StoreBool("Ads.showAds" + std::to_string(k), showAds[k]);
    for (size_t k = 0; k < showTopBanner.size(); ++k) StoreBool("Ads.showTopBanner" + std::to_string(k), showTopBanner[k]);
}

void AdsSettings::RestorePrefs() {
    // The prefs hold no count, so just as many flags are reread as the list has at the time of the
    // call.
    for (size_t k = 0; k < showAds.size(); ++k) showAds[k] = RestoreBool("Ads.showAds" + std::to_string(k));
    for (size_t k = 0; k < showTopBanner.size(); ++k) showTopBanner[k] = RestoreBool("Ads.showTopBanner" + std::to_string(k));
}

void AdsSettings::StoreBool(const std::string& key, bool b) { engine::PlayerPrefs::Instance().SetInt(key, b ? 1 : 0); }

// A flag that was not stored reads as 1, so it comes back switched on.
bool AdsSettings::RestoreBool(const std::string& key) { return engine::PlayerPrefs::Instance().GetInt(key, 1) == 1; }
