/*
 * Names the user to the analytics service, sends the one-time first launch event and turns flat
 * name/value lists into event tables. SendEvent is static and reads the shared build number, which
 * holds the built-in default until Awake copies the designer's value into it.
 */
#include "game/ads/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"

void Analytics::Awake() {
    sBuildNumber = buildNumber;
    engine::DontDestroyOnLoad(gameObject());
}

void Analytics::Start() {
    engine::AnalyticsService* service = engine::AnalyticsService::Current();
    // The identifier goes to the analytics file only: it is also the store's checksum key.
    if (service) service->SetUserId(engine::Platform::DeviceUniqueIdentifier());
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
    if (prefs.GetInt(kFirstLaunchPref, 0) != 0) return;
    firstLaunch = true;
    constexpr long kGraphicMemoryUnknown = 0;  // the renderer does not report its memory
    SendEvent("FirstLaunch", {"UserId", engine::Platform::DeviceUniqueIdentifier(), "GraphicMemory",
                              kGraphicMemoryUnknown, "SystemMemoty", engine::Platform::SystemMemoryMB()});
    prefs.SetInt(kFirstLaunchPref, 1);
    prefs.Save();
}

void Analytics::SendEvent(const std::string& evtName, const std::vector<Param>& parameters) {
    if (evtName.empty()) return;
    engine::AnalyticsService::Params table;
    // Testing i + 1 leaves out an unpaired last item: of five items, the pairs at 0 and 2 are
    // read.
    for (size_t i = 0; i + 1 < parameters.size(); i += 2) {
        const std::string* name = parameters[i].text();
        // The pairs read before this point are still sent.
        if (!name) break;
        if (*name == "Build") {
            engine::Log::Warning("Analytics: the event \"" + evtName + "\" names its own \"Build\"; the build number is sent instead");
            continue;
        }
        bool replaced = false;
        for (auto& entry : table)
            if (entry.first == *name) {
                entry.second = parameters[i + 1].value();  // a table: the later value wins
                replaced = true;
            }
        if (!replaced) table.emplace_back(*name, parameters[i + 1].value());
    }
    // Appended after the loop has skipped the caller's own "Build", so the table holds that name
    // once.
    table.emplace_back("Build", int64_t{sBuildNumber});
    if (engine::AnalyticsService* service = engine::AnalyticsService::Current()) service->CustomEvent(evtName, std::move(table));
}
