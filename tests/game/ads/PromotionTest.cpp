/*
 * Drives OwnAdsProvider through its whole path: decide between the cached picture and a download,
 * decode, show, close. PromoWorld wires the provider to a canvas, two images and a settings table,
 * and points its URLs at a services process of its own. A test sets up the table and the cache
 * file, may stop the server to go offline, and only then calls Init. Loading goes on over later
 * frames, so results are awaited with RunUntil, on imageIsReady for success or on the
 * "[DownloadError] " log line for failure.
 */
#include "game/ads/OwnAdsProvider.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "AdsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/PngImage.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/VexoDownloader.h"
#include "game/core/VexoLogger.h"
#include "tests/support/FrameWatch.h"

namespace {

using AdType = AdsProvider::AdType;

// The promotion against the real services server, its pictures in `promo`.
struct PromoWorld : AdsWorld {
    // The test owns the services folder, so it outlives the server process and can serve several
    // worlds in turn. The game's data folder, and with it the cache, is new in each world.
    explicit PromoWorld(TempFolder& services) : server(services.path()) {
        engine::GameObject* logger = engine::GameObject::Create("VexoLogger");
        logger->AddComponent<VexoUtils::VexoLogger>();
        // The logger, canvas, provider and settings all have to survive a scene change, because a
        // test loads "Menu" after this constructor.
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
        // Each server picks its own port, so the addresses can only be filled in at run time.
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

// Use it only while a world is alive, as each world has its own data folder.
std::filesystem::path Cache() { return OwnAdsProvider::CachePath(OwnAdsProvider::Orientation::horizontal); }

void WriteCache(const std::string& bytes) {
    // A fresh data folder has no cache directory yet, and opening a file does not create one. The
    // temporary stream closes at the end of its statement, so the bytes are on disk before Init
    // reads them.
    std::filesystem::create_directories(Cache().parent_path());
    std::ofstream(Cache(), std::ios::binary) << bytes;
}

// A picture of the largest side in one colour: a small file whose decode takes long.
std::string LargestPicture() {
    // Decoded, this takes four bytes per pixel at the full side length, while a single colour
    // compresses to very little.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, engine::PngImage::kMaxSide, engine::PngImage::kMaxSide);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.3, 0.6, 0.9);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string png;
    // Cairo hands over the file in several pieces, so the callback appends. It captures nothing
    // because it must convert to a plain C function pointer; the string travels through the last
    // argument.
    cairo_surface_write_to_png_stream(
        surface,
        [](void* out, const unsigned char* data, unsigned int size) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), size);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(surface);
    return png;
}

TEST(OwnAdsProvider, DownloadsCachesAndUsesTheCacheUnlessAnUpdateIsAsked) {
    TempFolder services;
    std::string picture;
    {
        PromoWorld w(services);
        w.provider->Init();  // no "UPDATEIMAGE" in the table: download
        ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
        EXPECT_TRUE(w.provider->IsAdReady(AdType::interstitial));
        // A still picture can serve as an interstitial but not as a rewarded video.
        EXPECT_FALSE(w.provider->IsAdReady(AdType::unskipablevideo));
        EXPECT_TRUE(std::filesystem::exists(Cache()));
        EXPECT_TRUE(w.Logged("Image downloaded!!!!!!!!!!!"));
        EXPECT_TRUE(w.Logged("Write file"));
        // Kept in memory because the first world's folder, cache included, disappears with it.
        picture = ReadFile(Cache());
    }
    // Same cached picture, same dead server: with "0" the cache is enough, while "1" insists on a
    // download and so ends without a picture.
    for (const char* update : {"0", "1"}) {
        PromoWorld w(services);
        std::filesystem::create_directories(Cache().parent_path());
        std::ofstream(Cache(), std::ios::binary) << picture;
        w.settings->settings["UPDATEIMAGE"] = update;
        // The server can only be stopped after the world is built, since its constructor waits for
        // an answer from it.
        w.server.Stop();  // offline: only the cache can serve
        w.provider->Init();
        if (std::string(update) == "0") {
            ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
            EXPECT_TRUE(w.Logged("!!!!!!!!!!!![OwnAdsProvider.Initialize] load local image"));
        } else {
            ASSERT_TRUE(w.RunUntil([&] { return w.LogCountPrefix("[DownloadError] ") > 0; }, 30));
            EXPECT_FALSE(w.provider->imageIsReady());  // the table asked for a new picture, which failed
        }
    }
}

TEST(OwnAdsProvider, TheLargestPictureDecodesWhileTheFramesRunOn) {
    TempFolder services;
    PromoWorld w(services);
    w.server.Stop();
    WriteCache(LargestPicture());
    w.settings->settings["UPDATEIMAGE"] = "0";
    testnet::FrameWatch watch;
    // Init is timed as well, so a decode inside the call would show up as one long step.
    watch.Time([&] { w.provider->Init(); });
    EXPECT_FALSE(w.provider->imageIsReady()) << "the picture was decoded before Init returned";
    ASSERT_TRUE(watch.Until([&] { w.engine->Frame(kFrame); }, [&] { return w.provider->imageIsReady(); }, std::chrono::seconds(30)));
    // More than two frames must pass before the picture is ready, which shows that the decode ran
    // beside them.
    EXPECT_GT(watch.frames(), 2);
    EXPECT_LT(watch.longest(), testnet::kFreezeBound) << "a frame waited on the decode";
    ASSERT_TRUE(w.provider->imgHorizontal->sprite());
    EXPECT_EQ(w.provider->imgHorizontal->sprite()->rect.width, engine::PngImage::kMaxSide);
    EXPECT_TRUE(w.provider->IsAdReady(AdType::interstitial));
}

TEST(OwnAdsProvider, ACachedPictureThatDoesNotDecodeFallsBackToTheDownload) {
    TempFolder services;
    std::string good;
    {
        PromoWorld w(services);
        // The picture is fetched directly, without the provider, to have the exact bytes for
        // comparison and for the half file.
        good = Fetch(w, w.server.Url("/promo/horizontal.png"))->text();
    }
    // Rules out an empty or very short answer, so half of it is still a picture broken off in the
    // middle.
    ASSERT_GT(good.size(), 1000u);
    const struct {
        const char* what;
        std::string cached;
    } rows[] = {
        {"not a PNG", "<html>not a picture</html>"},
        {"cut short", good.substr(0, good.size() / 2)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        PromoWorld w(services);
        WriteCache(r.cached);
        w.settings->settings["UPDATEIMAGE"] = "0";
        w.provider->Init();
        // Neither reading the broken file nor the download that follows completes within the call.
        EXPECT_FALSE(w.provider->imageIsReady());
        ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
        // One line means that the cache was tried once and not again after it failed.
        EXPECT_EQ(w.LogCountPrefix("[OwnAdsProvider] cached picture "), 1);
        EXPECT_TRUE(w.Logged("Image downloaded!!!!!!!!!!!"));
        EXPECT_EQ(ReadFile(Cache()), good);  // the download replaced the broken file
    }
}

TEST(OwnAdsProvider, OfflineWithAnEmptyTableShowsNoPromotion) {
    TempFolder services;
    PromoWorld w(services);
    w.settings->settings.clear();
    std::filesystem::create_directories(Cache().parent_path());
    // Fetched before the server stops, so that a usable cache exists and its neglect is a decision
    // of the provider.
    const auto picture = Fetch(w, w.server.Url("/promo/horizontal.png"));
    ASSERT_TRUE(picture->error().empty());
    std::ofstream(Cache(), std::ios::binary) << picture->text();  // a good cached picture, yet unused
    w.server.Stop();
    // The chance is set on the provider itself because the table that normally carries it was
    // cleared. A chance of zero therefore cannot be what keeps the promotion away.
    w.provider->chance = 40;
    w.provider->Init();
    ASSERT_TRUE(w.RunUntil([&] { return w.LogCountPrefix("[DownloadError] ") > 0; }, 30));
    // A table without "UPDATEIMAGE" counts as a wish for a new picture, so the cache is passed
    // over.
    EXPECT_TRUE(w.Logged("!!!!!!!!!!!![OwnAdsProvider.Initialize] update image True"));
    EXPECT_FALSE(w.provider->IsAdReady(AdType::interstitial));
}

TEST(OwnAdsProvider, ABodyThatIsNotAPngLeavesNoCache) {
    TempFolder services;
    std::filesystem::create_directories(services / "promo");
    // Placed before the server starts, this file is what it sends as the picture. The request
    // itself succeeds, so only the check of the body can turn it down.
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
    // 2000 by 1000 is a ratio of 2, wider than 16:9 at about 1.78. Matching the height scales by
    // 1000 / 1080, so a picture 1920 wide takes about 1778 pixels and fits. Matching the width
    // would make it 1125 pixels tall and cut it off.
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
    // The screen size is static and would otherwise carry over into the next test.
    engine::Screen::SetSize(1920, 1080);
}

TEST(OwnAdsProvider, CloseRestoresTheScenesRootsTimeAndCallsBackTrue) {
    TempFolder services;
    PromoWorld w(services);
    engine::SceneManager::LoadScene("Menu");
    w.Run(kFrame);
    engine::GameObject* a = engine::GameObject::Create("SceneRoot");
    engine::GameObject* off = engine::GameObject::Create("SceneRootOff");
    // A root that was off before the promotion must still be off afterwards, so Close has to
    // restore the earlier state and not simply switch everything on.
    off->SetActive(false);
    w.provider->Init();
    ASSERT_TRUE(w.RunUntil([&] { return w.provider->imageIsReady(); }));
    // Half speed differs from the default of 1, so the check after Close proves that the old value
    // was saved and put back.
    engine::Time::SetTimeScale(0.5f);
    int calls = 0;
    bool result = false;
    w.provider->ShowAd(AdType::interstitial, [&](bool r) {
        ++calls;
        result = r;
    });
    EXPECT_TRUE(w.provider->isShowing());
    EXPECT_FALSE(a->activeSelf());
    // The provider is a root object too, yet it has to stay active while it hides the others.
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
