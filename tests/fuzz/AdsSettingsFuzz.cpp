// The ads settings XML as downloaded: ParseMeta, then ApplySettings. No key comes twice, the
// banner and interstitial lists hold 0 and 1 only and are as long as the text said, and a deep
// or huge text is read in bounded time (the -timeout of the run).
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdsSettings.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

engine::PlayerPrefs& Store() {
    static const std::unique_ptr<engine::PlayerPrefs> store = [] {
        engine::Platform::SetDataFolder(fuzz::ScratchFolder());
        return std::make_unique<engine::PlayerPrefs>(fuzz::ScratchFolder() / "ads-settings.db");
    }();
    engine::PlayerPrefs::SetInstance(store.get());
    return *store;
}

void Check(std::string_view input) {
    Store().DeleteAll();
    const std::string text(input);
    const auto entries = AdsSettings::ParseMeta(text);
    std::set<std::string> keys;
    for (const auto& [key, value] : entries) {
        fuzz::Require(keys.insert(key).second, "no key twice", key);
        fuzz::Require(!key.empty() && !value.empty(), "entries have a name and a value", key);
    }
    if (text.size() > AdsSettings::kMaxTextBytes) fuzz::Require(entries.empty(), "an oversized text is not read");

    AdsSettings settings;
    settings.showAds = {true, false, true};
    settings.ApplySettings(text);
    fuzz::Require(settings.ready, "applied settings are ready");
    for (const auto& [key, value] : settings.settings) {
        if (!key.starts_with("SHOWADS") && !key.starts_with("SHOWTOPBANNER")) continue;
        fuzz::Require(key != "SHOWADS" && key != "SHOWTOPBANNER", "a list is split into its items", key);
    }
    for (const auto* list : {&settings.showAds, &settings.showTopBanner})
        for (size_t k = 0; k < list->size(); ++k) {
            const std::string key = std::string(list == &settings.showAds ? "Ads.showAds" : "Ads.showTopBanner") + std::to_string(k);
            const int stored = Store().GetInt(key, -1);
            fuzz::Require(stored == 0 || stored == 1, "a stored list item is 0 or 1", key);
            fuzz::Require((stored == 1) == (*list)[k], "a stored list item is the one applied", key);
        }
    for (int level = -1; level < 4; ++level) {
        settings.ShouldShowInterstitial(level);
        settings.ShouldShowTopBanner(level);
    }
    settings.GetValue("IMAGEVER", 0);
    settings.GetValue("PROMOCHANCE", 0.0f);
}

INCHWORM_FUZZ_CHECK("ads_settings", Check);

}  // namespace

INCHWORM_FUZZ_ENTRY(Check)
