#include "game/ads/OwnAdsProvider.h"

#include <gtest/gtest.h>

#include <fstream>

#include "AdsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/VexoDownloader.h"
#include "game/core/VexoLogger.h"

namespace {

using AdType = AdsProvider::AdType;

// The promotion against the real services server, its pictures in `promo`.
struct PromoWorld : AdsWorld {
    explicit PromoWorld(TempFolder& services) : server(services.path()) {
        engine::GameObject* logger = engine::GameObject::Create("VexoLogger");
        logger->AddComponent<VexoUtils::VexoLogger>();
        engine::DontDestroyOnLoad(logger);
        engine::GameObject* canvas = engine::GameObject::Create("PromoCanvas");
        canvas->AddComponent<engine::ui::Canvas>();
        engine::DontDestroyOnLoad(canvas);
        auto picture = [&](const char* name) {
            engine::GameObject* o = engine::GameObject::Create(name, canvas);
            return o->AddComponent<engine::ui::Image>();
        };
        engine::ui::Image* h = picture("ImgHorizontal");
        engine::ui::Image* v = picture("ImgVertical");
        settings = engine::GameObject::Create("AdsSettings")->AddComponent<AdsSettings>();
        provider = engine::GameObject::Create("OwnAdsProvider")->AddComponent<OwnAdsProvider>();
        engine::DontDestroyOnLoad(provider->gameObject());
        engine::DontDestroyOnLoad(settings->gameObject());
        provider->adCanvas = canvas;
        provider->imgHorizontal = h;
        provider->imgVertical = v;
        provider->horizontalImageURL = server.Url("/promo/horizontal.png?package=");
        provider->verticalImageURL = server.Url("/promo/vertical.png?package=");
        provider->packageId = "com.inchworm.game";
        provider->SetSettings(settings);
        settings->settings["OwnAdsProviderCHANCE"] = "40";
    }
    ServicesProcess server;
    AdsSettings* settings;
    OwnAdsProvider* provider;
};

std::filesystem::path Cache() { return OwnAdsProvider::CachePath(OwnAdsProvider::Orientation::horizontal); }

TEST(OwnAdsProvider, DownloadsCachesAndUsesTheCacheUnlessAnUpdateIsAsked) {
    TempFolder services;
    std::string picture;
    {
        PromoWorld w(services);
        w.provider->Init();  // no "UPDATEIMAGE" in the table: download
        ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
        EXPECT_TRUE(w.provider->IsAdReady(AdType::interstitial));
        EXPECT_FALSE(w.provider->IsAdReady(AdType::unskipablevideo));
        EXPECT_TRUE(std::filesystem::exists(Cache()));
        EXPECT_TRUE(w.Logged("Image downloaded!!!!!!!!!!!"));
        EXPECT_TRUE(w.Logged("Write file"));
        picture = ReadFile(Cache());
    }
    for (const char* update : {"0", "1"}) {
        PromoWorld w(services);
        std::filesystem::create_directories(Cache().parent_path());
        std::ofstream(Cache(), std::ios::binary) << picture;
        w.settings->settings["UPDATEIMAGE"] = update;
        w.server.Stop();  // offline: only the cache can serve
        w.provider->Init();
        w.Run(0.1f);
        if (std::string(update) == "0") {
            EXPECT_TRUE(w.provider->imageIsReady());
            EXPECT_TRUE(w.Logged("!!!!!!!!!!!![OwnAdsProvider.Initialize] load local image"));
        } else {
            ASSERT_TRUE(w.RunUntil([&] { return w.LogCountPrefix("[DownloadError] ") > 0; }, 30));
            EXPECT_FALSE(w.provider->imageIsReady());  // the table asked for a new picture, which failed
        }
    }
}

TEST(OwnAdsProvider, OfflineWithAnEmptyTableShowsNoPromotion) {
    TempFolder services;
    PromoWorld w(services);
    w.settings->settings.clear();
    std::filesystem::create_directories(Cache().parent_path());
    const auto picture = Fetch(w, w.server.Url("/promo/horizontal.png"));
    ASSERT_TRUE(picture->error().empty());
    std::ofstream(Cache(), std::ios::binary) << picture->text();  // a good cached picture, yet unused
    w.server.Stop();
    w.provider->chance = 40;
    w.provider->Init();
    ASSERT_TRUE(w.RunUntil([&] { return w.LogCountPrefix("[DownloadError] ") > 0; }, 30));
    EXPECT_TRUE(w.Logged("!!!!!!!!!!!![OwnAdsProvider.Initialize] update image True"));
    EXPECT_FALSE(w.provider->IsAdReady(AdType::interstitial));
}

TEST(OwnAdsProvider, ABodyThatIsNotAPngLeavesNoCache) {
    TempFolder services;
    std::filesystem::create_directories(services / "promo");
    std::ofstream(services / "promo" / "horizontal.png") << "<html>not a picture</html>";
    PromoWorld w(services);
    w.provider->Init();
    ASSERT_TRUE(w.RunUntil([&] { return w.LogCountPrefix("[DownloadError] ") > 0; }));
    EXPECT_FALSE(w.provider->imageIsReady());
    EXPECT_FALSE(std::filesystem::exists(Cache()));
    EXPECT_TRUE(w.Logged("[OwnAdsProvider.DownloadError]"));
}

TEST(OwnAdsProvider, WideScreenWithASixteenByNinePictureMatchesHeight) {
    TempFolder services;
    engine::Screen::SetSize(2000, 1000);
    {
        PromoWorld w(services);
        w.provider->Init();
        ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
        auto* canvas = w.provider->adCanvas->GetComponent<engine::ui::Canvas>();
        EXPECT_EQ(canvas->referenceResolution.x, 1920);
        EXPECT_EQ(canvas->screenMatchMode, engine::ui::Canvas::ScreenMatchMode::MatchWidthOrHeight);
        EXPECT_EQ(canvas->matchWidthOrHeight, 1);
    }
    engine::Screen::SetSize(1920, 1080);
}

TEST(OwnAdsProvider, CloseRestoresTheScenesRootsTimeAndCallsBackTrue) {
    TempFolder services;
    PromoWorld w(services);
    engine::SceneManager::LoadScene("Menu");
    w.Run(kFrame);
    engine::GameObject* a = engine::GameObject::Create("SceneRoot");
    engine::GameObject* off = engine::GameObject::Create("SceneRootOff");
    off->SetActive(false);
    w.provider->Init();
    ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
    engine::Time::SetTimeScale(0.5f);
    int calls = 0;
    bool result = false;
    w.provider->ShowAd(AdType::interstitial, [&](bool r) {
        ++calls;
        result = r;
    });
    EXPECT_TRUE(w.provider->isShowing());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(w.provider->gameObject()->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(w.provider->adCanvas->activeSelf());
    w.provider->Close();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(w.provider->adCanvas->activeSelf());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    engine::Time::SetTimeScale(1);
}

}  // namespace
