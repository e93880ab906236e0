#include "game/scenes/AdsSet.h"

#include <algorithm>

#include "engine/ads/AdNetwork.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/ads/AdmobAdsProvider.h"
#include "game/ads/AdmobAdsProvider2.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsOnDeath.h"
#include "game/ads/AdsOverlay.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/Analytics.h"
#include "game/ads/AppsFlyerInit.h"
#include "game/ads/DummyAd.h"
#include "game/ads/FBInit.h"
#include "game/ads/OwnAdsProvider.h"
#include "game/ads/VexoDownloader.h"
#include "game/core/GameSettings.h"
#include "game/core/VexoLogger.h"
#include "game/scenes/HudTemplates.h"
#include "game/scenes/Scenes.h"

using engine::GameObject;
using engine::Vector2;
using H = HudTemplates;

namespace {

constexpr Vector2 kCenter{0.5f, 0.5f}, kTopRight{1, 1}, kBottom{0.5f, 0};

std::string Setting(const char* key) { return GameSettings::installed() ? GameSettings::Get(key) : std::string(); }

GameObject* LongLived(const std::string& name) {
    GameObject* o = GameObject::Create(name);
    engine::DontDestroyOnLoad(o);
    return o;
}

void AddProviders(AdsController* controller, GameObject* facade) {
    const std::string package = Setting(GameSettings::packageId);
    // Designer order, chances and parities; the settings' "<object name>CHANCE" replaces a chance.
    auto* admob = GameObject::Create("AdmobAdsProvider", facade)->AddComponent<AdmobAdsProvider>();
    admob->provider = "admob";
    admob->chance = 60;
    auto* admob2 = GameObject::Create("AdmobAdsProvider2", facade)->AddComponent<AdmobAdsProvider2>();
    admob2->provider = "admob2";
    admob2->chance = 40;
    admob2->onEven = false;  // second choice on odd shows only
    // Banners come from the first provider only, at the standard size: the second one's banner is
    // always full width and would cover the map's bottom corners.
    admob->smartBanner = false;
    admob2->useBanner = false;
    // The game's own units fill at the network's rate (the test units would always fill).
    admob->bannerId = admob2->bannerId = "sim-banner-inchworm";
    admob->interstitialId = admob2->interstitialId = "sim-interstitial-inchworm";
    admob->rewardedVideoId = admob2->rewardedVideoId = "sim-rewarded-inchworm";

    GameObject* canvas = LongLived("OwnAdsCanvas");
    canvas->AddComponent<engine::ui::Canvas>()->sortingOrder = AdsSet::kPromotionOrder;
    canvas->SetActive(false);
    auto* own = GameObject::Create("OwnAdsProvider", facade)->AddComponent<OwnAdsProvider>();
    own->provider = "own";
    own->chance = 30;
    own->adCanvas = canvas;
    own->packageId = package;
    own->horizontalImageURL = Setting(GameSettings::promoHorizontalUrl);
    own->verticalImageURL = Setting(GameSettings::promoVerticalUrl);
    own->gameUrl = "https://example.org/inchworm";
    auto picture = [&](const char* name) {
        GameObject* o = H::Stretch(canvas, name)->gameObject();
        auto* img = o->AddComponent<engine::ui::Image>();
        auto* tap = o->AddComponent<engine::ui::Button>();
        tap->onClick.AddListener(own, &OwnAdsProvider::GoToUrl);
        o->SetActive(false);
        return img;
    };
    own->imgHorizontal = picture("ImgHorizontal");
    own->imgVertical = picture("ImgVertical");
    engine::ui::Button* close = H::ButtonWith(canvas, "BtnClosePromo", "ui_button_red", "", kTopRight, {-30, -30}, {200, 110});
    H::Label(close->gameObject(), "LblClose", "CLOSE", kCenter, {0, 0}, {190, 80}, 44);
    close->onClick.AddListener(own, &OwnAdsProvider::Close);

    controller->providers = {admob, admob2, own};
    // A network without fill turns every ad off: the promotion too (scripted runs, replays).
    const engine::ads::AdNetwork* network = engine::ads::AdNetwork::Current();
    if (!network || network->config().fill <= 0) own->SetEnabled(false);
}

void AddOverlay() {
    GameObject* overlay = H::Canvas("AdsOverlay", AdsSet::kOverlayOrder);
    auto* presenter = overlay->AddComponent<AdsOverlay>();
    auto* dummy = overlay->AddComponent<DummyAd>();

    // The full-screen ad: it covers the screen, so it takes every click while it shows.
    GameObject* panel = H::Stretch(overlay, "AdPanel")->gameObject();
    panel->AddComponent<engine::ui::Image>()->color = {0.08f, 0.1f, 0.16f, 0.96f};
    GameObject* card = H::Picture(panel, "AdCard", "ui_panel", kCenter, {0, 0}, {1100, 650})->gameObject();
    H::Picture(card, "AdArt", "ui_icon_video", kCenter, {0, 60}, {260, 260});
    presenter->lblKind = H::Label(card, "LblAdKind", "ADVERTISEMENT", kCenter, {0, -150}, {1000, 90}, 64, {0.2f, 0.16f, 0.1f, 1});
    H::Label(card, "LblAdNote", "SIMULATED AD", kCenter, {0, -240}, {1000, 60}, 40, {0.35f, 0.3f, 0.25f, 1});
    dummy->lblTimer = H::Label(panel, "LblAdTimer", "5", kTopRight, {-300, -40}, {160, 110}, 72);
    engine::ui::Button* close = H::ButtonWith(panel, "BtnCloseAd", "ui_button_red", "", kTopRight, {-30, -30}, {220, 120});
    H::Label(close->gameObject(), "LblCloseAd", "CLOSE", kCenter, {0, 0}, {200, 80}, 48);
    close->onClick.AddListener(dummy, &DummyAd::Close);
    dummy->panel = panel;
    presenter->dummyAd = dummy;
    panel->SetActive(false);

    // The banner strip, placed at the top or bottom edge when a banner shows.
    engine::ui::RectTransform* banner = H::Rect(overlay, "BannerStrip", kBottom, {0, 0}, {0, 100});
    auto* strip = banner->gameObject()->AddComponent<engine::ui::Image>();
    strip->color = {0.95f, 0.85f, 0.35f, 1};
    strip->raycastTarget = false;
    // Like a real banner it takes no clicks meant for the screen beneath.
    H::Label(banner->gameObject(), "LblBanner", "SIMULATED BANNER", kCenter, {0, 0}, {900, 80}, 48, {0.2f, 0.16f, 0.1f, 1})
        ->raycastTarget = false;
    presenter->banner = banner;
    banner->gameObject()->SetActive(false);
}

}  // namespace

const std::vector<std::string>& AdsSet::AdScenes() {
    static const std::vector<std::string> scenes = {"LevelSelect", "MultiplayerMenu"};
    return scenes;
}

AdsSettings* AdsSet::Create() {
    // Components made while a scene is built wake at the build's end, so the facade's own
    // instance is not set yet when the builder asks again.
    static engine::Ref<AdsSettings> made;
    if (made) return made.get();
    if (AdsController::instance) return AdsController::instance->adsSettings.get();

    GameObject* logger = LongLived("VexoLogger");
    logger->AddComponent<VexoUtils::VexoLogger>();
    VexoDownloader::Instance();
    AdsOnDeath::Instance();

    GameObject* facade = GameObject::Create("AdsController");
    auto* settings = facade->AddComponent<AdsSettings>();
    made = settings;
    settings->scenesList = ShippedSceneNames();
    for (const std::string& name : settings->scenesList) {
        const bool ads = std::find(AdScenes().begin(), AdScenes().end(), name) != AdScenes().end();
        settings->showAds.push_back(ads);
        settings->showTopBanner.push_back(ads);
    }
    settings->adsSettingsURL = Setting(GameSettings::adsSettingsUrl);
    settings->packageId = Setting(GameSettings::packageId);
    auto* controller = facade->AddComponent<AdsController>();  // marks the object to survive loads
    controller->adsSettings = settings;
    AddProviders(controller, facade);
    AddOverlay();

    GameObject* analytics = LongLived("Analytics");
    analytics->AddComponent<Analytics>();
    analytics->AddComponent<AppsFlyerInit>()->devKey = Setting(GameSettings::attributionKey);
    analytics->AddComponent<FBInit>();
    return settings;
}

void AdsSet::LoadRemoteSettings() {
    if (AdsSettings* settings = Create()) settings->LoadRemoteSettings();
}
