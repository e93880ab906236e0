#pragma once
// The long-lived ads set, made once per run by the first scene that starts (the boot scene, or a
// scene started directly by --scene, --level or a replay), so every run has the same ads:
// - "AdsController": the facade with AdsSettings, and under it the three providers in designer
//   order ("AdmobAdsProvider", "AdmobAdsProvider2", "OwnAdsProvider"; the object names are part of
//   the settings' CHANCE keys), the promotion's own canvas "OwnAdsCanvas";
// - "Downloader", "AdsOnDeath", "Analytics" (with AppsFlyerInit and FBInit), "VexoLogger";
// - "AdsOverlay": the canvas above every scene's UI with the full-screen ad panel and the banner.
// Per-scene switches: banner and interstitial on load only on "LevelSelect" and "MultiplayerMenu"
// (deaths and rematches reload "Game" and "MultiplayerLevel").
#include <string>
#include <vector>

class AdsSettings;

class AdsSet {
public:
    static constexpr int kOverlayOrder = 1000;  // canvas sorting order: above every scene's UI
    static constexpr int kPromotionOrder = 900;

    // Makes the set unless it exists; returns the settings.
    static AdsSettings* Create();
    // The boot scene: the remote settings, fetched while the title holds.
    static void LoadRemoteSettings();
    // The scenes that show the banner and an interstitial on load.
    static const std::vector<std::string>& AdScenes();

    AdsSet() = delete;
};
