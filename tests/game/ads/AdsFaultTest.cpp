// The ads settings download and the promotion download against every network fault: the settings
// fall back to the designer values, the promotion shows no picture, what is cached stays as it was,
// and no frame waits on the network.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AdsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/platform/SettingsFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/OwnAdsProvider.h"
#include "game/core/GameSettings.h"
#include "game/core/VexoLogger.h"
#include "tests/support/FaultServer.h"
#include "tests/support/FrameWatch.h"

using testnet::Fault;

namespace {

using namespace std::chrono_literals;

// A missing file reads as empty text, so comparing with the cached text also catches a cache that
// was deleted.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An output stream does not create folders, so the parent is made first. The temporary stream
// closes at the end of the statement, and the text is on disk before the code under test looks for
// it.
void WriteAll(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// 4 attempts 1 s apart, each ended by the client's timeout at worst.
constexpr auto kDownloadLimit = 15s;

// A world with a server that misbehaves in one chosen way and short client timeouts. With 0.5 s
// per attempt, four attempts and three 1 s pauses take about 5 s, well inside the 15 s limit.
struct FaultWorld : AdsWorld {
    explicit FaultWorld(Fault fault) : server(fault) {
        settingsFile = std::make_unique<engine::SettingsFile>(tmp / "settings.ini", GameSettings::Defaults());
        // Stalls end at the client's own timeout, far below the server's 10 s.
        settingsFile->Override(GameSettings::requestTimeout, "0.5");
        settingsFile->Override(GameSettings::pictureTimeout, "0.5");
        // GameSettings gets a bare pointer; the file stays owned by this world.
        GameSettings::Install(settingsFile.get());
        engine::GameObject* logger = engine::GameObject::Create("VexoLogger");
        logger->AddComponent<VexoUtils::VexoLogger>();
        engine::DontDestroyOnLoad(logger);
        settings = engine::GameObject::Create("AdsSettings")->AddComponent<AdsSettings>();
        engine::DontDestroyOnLoad(settings->gameObject());
    }
    // Runs before the members are destroyed, so GameSettings lets go of the settings file while it
    // still exists.
    ~FaultWorld() { GameSettings::Install(nullptr); }
    // Runs the engine frame by frame under the watch, which times them, until the condition holds
    // or the limit passes. False means the limit was reached.
    bool Until(const std::function<bool()>& done) {
        return watch.Until([this] { engine->Frame(kFrame); }, done, kDownloadLimit);
    }

    testnet::FaultServer server;
    std::unique_ptr<engine::SettingsFile> settingsFile;
    AdsSettings* settings = nullptr;
    testnet::FrameWatch watch;
};

// Carries only the fault; each test builds its own world from it, so no cache or server is shared
// between cases.
class AdsFaults : public testing::TestWithParam<Fault> {};

TEST_P(AdsFaults, SettingsFallBackToTheDesignerValues) {
    FaultWorld w(GetParam());
    // The cached text is valid and holds a version, so the empty settings checked below also show
    // that a failed download does not fall back to the cache.
    const std::string cached = "<r><META><IMAGEVER>3</IMAGEVER></META></r>";
    WriteAll(AdsSettings::SettingsFilePath(), cached);
    AdsSettings* s = w.settings;
    s->showAds = {true, false, true};
    s->showTopBanner = {false, true};
    s->adsSettingsURL = w.server.BaseUrl() + "/ads/settings?package=";
    s->packageId = "com.inchworm.game";
    s->LoadRemoteSettings();
    EXPECT_FALSE(s->ready);
    ASSERT_TRUE(w.Until([&] { return s->ready; })) << "the settings never became ready";
    EXPECT_FALSE(s->DownloadProgress);
    EXPECT_TRUE(s->settings.empty());
    EXPECT_EQ(s->showAds, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(s->showTopBanner, (std::vector<bool>{false, true}));
    // The lists are mirrored into the store entry by entry even when nothing usable came. The -1
    // default tells a missing entry from a stored 0.
    EXPECT_EQ(w.store->GetInt("Ads.showAds1", -1), 0);
    EXPECT_EQ(w.store->GetInt("Ads.showTopBanner0", -1), 0);
    EXPECT_TRUE(s->ShouldShowInterstitial(0));
    EXPECT_FALSE(s->ShouldShowTopBanner(0));
    // A failed download leaves the cached text alone; an answer is cached as it came.
    const std::string body = testnet::FaultBody(GetParam());
    // An empty fault body stands for a download that failed. Faults that do deliver a body still
    // give no settings, but their text replaces the cache.
    const bool failed = body.empty();
    EXPECT_EQ(ReadAll(AdsSettings::SettingsFilePath()), failed ? cached : body);
    EXPECT_LT(w.watch.longest(), testnet::kFreezeBound) << "a frame waited on the network";
}

TEST_P(AdsFaults, ThePromotionShowsNoPicture) {
    FaultWorld w(GetParam());
    engine::GameObject* canvas = engine::GameObject::Create("PromoCanvas");
    canvas->AddComponent<engine::ui::Canvas>();
    auto* provider = engine::GameObject::Create("OwnAdsProvider")->AddComponent<OwnAdsProvider>();
    provider->adCanvas = canvas;
    provider->imgHorizontal = engine::GameObject::Create("ImgHorizontal", canvas)->AddComponent<engine::ui::Image>();
    provider->imgVertical = engine::GameObject::Create("ImgVertical", canvas)->AddComponent<engine::ui::Image>();
    provider->horizontalImageURL = w.server.BaseUrl() + "/promo/horizontal.png?package=";
    provider->verticalImageURL = w.server.BaseUrl() + "/promo/vertical.png?package=";
    provider->packageId = "com.inchworm.game";
    provider->SetSettings(w.settings);
    // The settings are filled in by hand, so only the picture downloads use the network here.
    // UPDATEIMAGE at 1 asks for new pictures although both cache files exist.
    w.settings->settings = {{"OwnAdsProviderCHANCE", "40"}, {"UPDATEIMAGE", "1"}};
    const auto cache = OwnAdsProvider::CachePath(OwnAdsProvider::Orientation::horizontal);
    WriteAll(cache, "the picture cached before");
    WriteAll(OwnAdsProvider::CachePath(OwnAdsProvider::Orientation::vertical), "the picture cached before");
    provider->Init();
    // The logged error is the only sign that a download ended, since a failure changes nothing
    // else that the test could wait for.
    ASSERT_TRUE(w.Until([&] { return w.LogCountPrefix("[DownloadError] ") > 0; })) << "the download never ended";
    EXPECT_FALSE(provider->imageIsReady());
    EXPECT_FALSE(provider->IsAdReady(AdsProvider::AdType::interstitial));
    bool called = false;
    // Asking for an ad with no picture must do nothing: no callback, even after some more frames,
    // and the canvas stays hidden.
    provider->ShowAd(AdsProvider::AdType::interstitial, [&](bool) { called = true; });
    w.Run(0.1f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_EQ(ReadAll(cache), "the picture cached before");
    EXPECT_EQ(ReadAll(OwnAdsProvider::CachePath(OwnAdsProvider::Orientation::vertical)), "the picture cached before");
    EXPECT_LT(w.watch.longest(), testnet::kFreezeBound) << "a frame waited on the network";
}

// Runs both tests once per fault, named after it. The test framework needs these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Network, AdsFaults, ::testing::ValuesIn(testnet::kAllFaults),
                         [](const auto& info) { return std::string(testnet::FaultName(info.param)); });

}  // namespace
