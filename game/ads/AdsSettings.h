#pragma once
// The advertising configuration, next to the ads facade: per-scene switches (by build index) for
// the banner and for an interstitial when a scene loads, and a key/value table (unit identifiers,
// banner placement, provider chances, promotion data) that LoadRemoteSettings fills from the
// remote XML text. Every "META" element's element children are entries: key = local name, value
// = inner text. The last downloaded text is kept in <data>/Files/AdsSettings.xml.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/net/HttpRequest.h"

class AdsSettings : public engine::Component {
public:
    static constexpr size_t kMaxTextBytes = 64 * 1024;  // a larger settings text is a download error
    static constexpr int kMaxDepth = 32;                // META elements deeper than this are not read
    static constexpr const char* kFilesFolder = "Files";
    static constexpr const char* kFileName = "AdsSettings.xml";
    static constexpr const char* kFirstLaunchPref = "AdsControllerFirstLaunch";

    // Designer data.
    std::vector<std::string> scenesList;  // scene names by build index (labels)
    std::vector<bool> showAds;            // interstitial when the scene loads
    std::vector<bool> showTopBanner;      // banner in the scene
    bool showAdsOnLoad = true;            // master switch for interstitials on load
    std::string adsSettingsURL;           // followed by packageId and "&market=android"
    std::string packageId;

    std::map<std::string, std::string, std::less<>> settings;
    bool ready = true;  // from creation; LoadRemoteSettings clears it until the answer is applied
    std::function<float()> DownloadProgress;  // set while the settings download runs

    bool GetValue(std::string_view key, bool defaultVal) const;
    int GetValue(std::string_view key, int defaultVal) const;
    float GetValue(std::string_view key, float defaultVal) const;
    std::string GetValue(std::string_view key, const std::string& defaultVal) const;
    std::string GetValue(std::string_view key, const char* defaultVal) const { return GetValue(key, std::string(defaultVal)); }

    bool ShouldShowTopBanner(int level) const;
    bool ShouldShowInterstitial(int level) const;

    // Clears `ready` until the download's answer (or its failure) has been applied.
    void LoadRemoteSettings();
    void LoadLocalSettings();
    void ApplySettings(const std::string& text);
    // Entries in document order; a malformed text or a repeated key ends the reading.
    static std::vector<std::pair<std::string, std::string>> ParseMeta(const std::string& text);
    void AddSetting(const std::string& key, const std::string& val);
    void StorePrefs();
    void RestorePrefs();
    static void StoreBool(const std::string& key, bool b);
    static bool RestoreBool(const std::string& key);

    void DownloadFinished(const engine::HttpRequest& result);
    void DownloadError(const engine::HttpRequest& result);

    std::string DownloadUrl() const { return adsSettingsURL + packageId + "&market=android"; }
    static std::filesystem::path SettingsFilePath();

private:
    static void ApplyList(std::vector<std::pair<std::string, std::string>>& parsed, const std::string& key,
                          std::vector<bool>& list, std::vector<std::pair<std::string, std::string>>& added);
    int imageVer = -1;
};
