// The level's video offers, owed ads, death counting and analytics, in the real "Game" scene over
// the simulated ad network.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "LevelWorld.h"
#include "engine/ads/AdNetwork.h"
#include "engine/analytics/AnalyticsService.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsOnDeath.h"
#include "game/ads/AdsSettings.h"
#include "game/scenes/Scenes.h"
#include "game/play/GameController.h"
#include "game/play/Tank.h"
#include "game/play/Worm.h"

namespace {

using P = MyPlayerPrefs;
using AdType = AdsProvider::AdType;

// A level with the ad network (always filling, loads in 1 s) and the analytics file.
struct OffersWorld : LevelWorld {
    // The base class is built first, so its engine and temp folder exist when the network and the
    // analytics file take them. Destruction runs the other way, so both members are gone before
    // the engine and the folder.
    OffersWorld()
        : LevelWorld({ShortLevel(4, 20, 10, 0)}),
          network(*engine, Config()),
          analytics(tmp / engine::AnalyticsService::kFileName) {
        engine::AnalyticsService::SetCurrent(&analytics);
    }
    // A destructor's body runs before the members are destroyed, so the global pointer is cleared
    // while the service it points to still exists.
    ~OffersWorld() { engine::AnalyticsService::SetCurrent(nullptr); }
    // Equal minimum and maximum delays leave no spread in the load time and the seed is fixed, so
    // a wait such as Run(1.5f) is enough for a video in each run. It is static because the
    // constructor calls it before the network exists.
    static engine::ads::NetworkConfig Config() {
        engine::ads::NetworkConfig c;
        c.fill = 1;
        c.loadDelayMin = c.loadDelayMax = 1;
        c.seed = 3;
        return c;
    }
    // Starts the level and, once play runs, dies; the level reloads 2 s later.
    void DieOnce() {
        // The controller is read again on each call because the reload after a death replaces it;
        // a pointer kept from the previous round would be stale. A failed ASSERT_ in here leaves
        // only this helper, and the calling test goes on.
        GameController* gc = GameController::instance;
        Run(0.3f);
        ASSERT_TRUE(Click("StartTouch"));
        Run(0.1f);
        ASSERT_TRUE(gc->playing);
        gc->worm->Die();
        // 2.1 s is 105 frames, just past the reload, so the caller comes back to a freshly started
        // level. One whole call takes 0.3 + 0.1 + 2.1 = 2.5 s.
        Run(2.1f);
    }
    // Flushes first, so that events still held in memory reach the file, then reads it as one JSON
    // object per line. A line without an "event" field counts as an empty name and is passed over;
    // a line that is not JSON throws and fails the test.
    std::vector<nlohmann::json> Events(const std::string& name) {
        analytics.Flush();
        std::vector<nlohmann::json> out;
        std::ifstream in(analytics.path());
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (j.value("event", "") == name) out.push_back(j);
        }
        return out;
    }
    bool OfferShown() { return Active("OfferBoosterPanel"); }
    engine::ads::AdNetwork network;
    engine::AnalyticsService analytics;
};

TEST(LevelOffers, FiveDeathsOfferABoosterAtTheSixthStartAndAWatchedVideoGivesIt) {
    OffersWorld w;
    // The world has a single level, index 0. A different previous level would reset the series
    // instead of letting it grow.
    P::SetValue(V::PrevLevel, 0);  // the same level as last time
    GameController* gc = w.StartGame();
    w.Run(1.5f);  // the facade starts and its videos load
    // The check comes before each death, so it covers starts one to five; the reload inside the
    // last DieOnce is the sixth start.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(w.OfferShown()) << i;
        w.DieOnce();
    }
    EXPECT_EQ(AdsOnDeath::instance->counter(), 4);  // the fifth death is not counted
    EXPECT_EQ(w.Events("WormDeath").size(), 5u);
    EXPECT_EQ(w.Events("WormDeath")[0]["params"]["LevelNum"], 0);

    gc = GameController::instance;
    ASSERT_TRUE(w.OfferShown());
    // Showing the offer uses up the series. The default of -1 keeps a missing key from passing as
    // 0.
    EXPECT_EQ(P::GetValue(V::DeathSeries, -1), 0);
    // The offer may be either booster, so the test learns which one from the picture and checks
    // the matching effect below.
    const bool shield = gc->offeredBoosterImage->sprite() == gc->offeredShield;
    EXPECT_TRUE(shield || gc->offeredBoosterImage->sprite() == gc->offeredTank);

    // The click on the panel's button starts no play beneath it.
    ASSERT_TRUE(w.Click("BtnWatchVideo"));
    w.Run(0.1f);
    EXPECT_FALSE(w.OfferShown());
    EXPECT_FALSE(gc->playing);
    ASSERT_TRUE(w.network.fullScreenShowing());
    // The booster is checked while the ad is still open: it is given when the countdown ends, not
    // when the ad is closed.
    w.Run(5.2f);  // the reward's countdown
    if (shield) {
        EXPECT_TRUE(gc->worm->withShield);
        EXPECT_FALSE(gc->btnShield->activeSelf());
    } else {
        EXPECT_TRUE(gc->tank->gameObject()->activeSelf());
        EXPECT_FALSE(gc->btnTank->activeSelf());
    }
    EXPECT_EQ(P::GetValue(V::ReturnMoney, 0), 0);  // free
    w.network.CloseFullScreen();
    w.Run(0.1f);
    // A video watched to the end leaves no ad owed. The default of true makes a missing key fail
    // here.
    EXPECT_FALSE(P::GetValue(V::ShowAd, true));
    EXPECT_FALSE(gc->playing);
}

TEST(LevelOffers, WithoutAVideoTheSeriesGrowsUntilOneIsReady) {
    OffersWorld w;
    P::SetValue(V::PrevLevel, 0);
    // A stored series of 6 is already long enough for an offer, so only the lack of a loaded video
    // holds it back.
    P::SetValue(V::DeathSeries, 6);
    // StartGame runs a single frame of 0.02 s, while a load takes 1 s.
    GameController* gc = w.StartGame();  // the facade is not ready yet: no video
    EXPECT_FALSE(w.OfferShown());
    EXPECT_EQ(P::GetValue(V::DeathSeries, -1), 6);
    // The 2.5 s this takes are longer than the load, so the reloaded level finds a video and makes
    // the offer that was put off.
    w.DieOnce();
    EXPECT_EQ(P::GetValue(V::DeathSeries, -1), 0);  // now a video was ready: offered
    EXPECT_TRUE(w.OfferShown());
    (void)gc;
}

TEST(LevelOffers, AnotherLevelTheFirstStartOrAnOwedAdResetTheSeries) {
    struct Row {
        const char* name;
        int prevLevel;
        bool owed;
    } rows[] = {{"another level", 3, false}, {"first start after launch", -1, false}, {"owed ad", 0, true}};
    // Each row gets a world of its own, because preferences live in the world's temp folder and
    // would carry over to the next row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OffersWorld w;
        P::SetValue(V::PrevLevel, r.prevLevel);
        P::SetValue(V::DeathSeries, 5);
        P::SetValue(V::ShowAd, r.owed);
        w.StartGame();
        EXPECT_FALSE(w.OfferShown());
        // No video has loaded after one frame, and the test above shows that this alone leaves the
        // series as it was. The 0 therefore comes from the row's own cause, not from an offer.
        EXPECT_EQ(P::GetValue(V::DeathSeries, -1), 0);
        EXPECT_FALSE(P::GetValue(V::ShowAd, true));  // an owed ad is paid (or dropped) at once
    }
}

TEST(LevelOffers, RefusingOrClosingTheVideoEarlyOwesAnAd) {
    OffersWorld w;
    P::SetValue(V::PrevLevel, 0);
    P::SetValue(V::DeathSeries, 5);
    w.StartGame();
    // The first start finds no video and keeps the series at 5. After this wait one is loaded, so
    // loading the scene again brings up the offer.
    w.Run(1.5f);
    engine::SceneManager::LoadScene("Game");
    w.Run(0.1f);
    ASSERT_TRUE(w.OfferShown());
    ASSERT_TRUE(w.Click("BtnNoThanks"));
    EXPECT_FALSE(w.OfferShown());
    EXPECT_TRUE(P::GetValue(V::ShowAd, false));

    // The refusal has just left an ad owed, and an owed ad resets the series at the next start.
    // Both values are put back so that the second load offers again.
    P::SetValue(V::ShowAd, false);
    P::SetValue(V::DeathSeries, 5);
    engine::SceneManager::LoadScene("Game");
    w.Run(0.1f);
    ASSERT_TRUE(w.OfferShown());
    ASSERT_TRUE(w.Click("BtnWatchVideo"));
    // One second is well short of the reward's countdown, so closing now counts as giving up the
    // video.
    w.Run(1);
    w.network.CloseFullScreen();
    w.Run(0.1f);
    EXPECT_TRUE(P::GetValue(V::ShowAd, false));
    EXPECT_FALSE(GameController::instance->worm->withShield);
}

TEST(LevelOffers, LevelPassedIsSentOnTheFirstFinishOnly) {
    OffersWorld w;
    // Both runs share one world and so one preference store, which is how the second finish can be
    // told from the first.
    for (int run = 0; run < 2; ++run) {
        GameController* gc = w.StartGame();
        w.Run(0.3f);
        ASSERT_TRUE(w.Click("StartTouch"));
        w.Run(0.1f);
        // Taps 0.12 s apart outlast the worm's 0.1 s cool-down, so each can move it 0.25. Forty of
        // them cover up to 10 units, with the flag at 4.5; the limit ends the loop if the worm
        // never gets there.
        for (int i = 0; i < 40 && gc->playing; ++i) {
            engine::Input::InjectMouseButton(0, true, {1500, 600});
            engine::Input::InjectMouseButton(0, false, {1500, 600});
            w.Run(0.12f);
        }
        ASSERT_FALSE(gc->playing);
    }
    const auto passed = w.Events("LevelPassed");
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0]["params"]["LevelNum"], 0);
}

TEST(LevelOffers, SpaceDuringAFullScreenAdMovesNoWorm) {
    OffersWorld w;
    GameController* gc = w.StartGame();
    w.Run(1.5f);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    ASSERT_TRUE(gc->playing);
    ASSERT_TRUE(AdsController::IsAdReady(AdType::interstitial));
    AdsController::ShowAd(AdType::interstitial);
    w.Run(0.1f);
    ASSERT_TRUE(w.network.fullScreenShowing());
    // Taken once the ad is up, so a later difference can only come from a move made during the ad
    // or just after it.
    const float x = gc->worm->transform().position().x;
    // Both keys normally move the worm. The rounds are 0.15 s apart, longer than the cool-down, so
    // a press that got through would not be lost to it.
    for (int i = 0; i < 5; ++i) {
        engine::Input::InjectKey("space", true);
        engine::Input::InjectKey("space", false);
        engine::Input::InjectKey("up", true);
        engine::Input::InjectKey("up", false);
        w.Run(0.15f);
    }
    ASSERT_TRUE(w.Click("BtnCloseAd"));  // the overlay's close button takes the click
    // Half a second of play after the close gives a tap remembered during the ad time to show
    // itself as a move.
    w.Run(0.5f);
    EXPECT_FALSE(w.network.fullScreenShowing());
    EXPECT_EQ(gc->worm->transform().position().x, x);
    EXPECT_TRUE(gc->playing);
}

}  // namespace

namespace {

TEST(AdsSet, MadeOnceWhateverSceneStartsWithTheSampleSettingsKeysAndOrder) {
    OffersWorld w;
    w.StartGame();  // started directly, as --level and replays do
    w.Run(0.1f);
    // The address is kept and compared after the next scene load, which tells a facade that
    // survived from one that was made again.
    AdsController* facade = AdsController::instance.get();
    ASSERT_NE(facade, nullptr);
    AdsSettings* settings = facade->adsSettings.get();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->scenesList, ShippedSceneNames());
    std::vector<std::string> names;
    for (auto& p : facade->providers) names.push_back(p->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"AdmobAdsProvider", "AdmobAdsProvider2", "OwnAdsProvider"}));
    engine::SceneManager::LoadScene("LevelSelect");
    w.Run(0.3f);
    EXPECT_EQ(engine::FindObjectsOfType<AdsController>().size(), 1u);
    EXPECT_EQ(AdsController::instance.get(), facade);
    EXPECT_EQ(engine::FindObjectsOfType<AdsSettings>().size(), 1u);

    // The sample file the services program serves names these providers and every shipped scene.
    std::ifstream in(std::string(INCHWORM_SOURCE_DIR) + "/assets/ads/settings.xml");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto entries = AdsSettings::ParseMeta(text);
    for (const std::string& n : names) {
        bool found = false;
        // For the first provider the key looked for is "AdmobAdsProviderCHANCE".
        for (const auto& e : entries) found = found || e.first == n + "CHANCE";
        EXPECT_TRUE(found) << n;
    }
    for (const auto& e : entries)
        if (e.first == "SHOWADS" || e.first == "SHOWTOPBANNER") {
            // The value is a comma-separated list with one entry per scene, so two commas mean
            // three entries. A scene added to the game needs an entry in both lists.
            EXPECT_EQ(std::count(e.second.begin(), e.second.end(), ',') + 1, static_cast<long>(ShippedSceneNames().size())) << e.first;
        }
    // Shipped lists: only the map and the race lobby, never a scene that reloads on a death.
    for (size_t i = 0; i < ShippedSceneNames().size(); ++i) {
        const std::string& scene = ShippedSceneNames()[i];
        const bool listed = scene == "LevelSelect" || scene == "MultiplayerMenu";
        // The position in ShippedSceneNames is the index the settings are asked with, so the order
        // of the names matters as much as their number.
        EXPECT_EQ(settings->ShouldShowInterstitial(static_cast<int>(i)), listed) << scene;
        EXPECT_EQ(settings->ShouldShowTopBanner(static_cast<int>(i)), listed) << scene;
    }
}

}  // namespace

namespace {

TEST(AdsOverlay, AFullScreenAdOutlivesASceneLoadBeneathIt) {
    OffersWorld w;
    w.StartGame();
    w.Run(1.5f);
    int calls = 0;
    // Adds 1 only for a call with true, so the 1 expected after the close means exactly one
    // successful report.
    AdsController::ShowAd(AdType::interstitial, [&](bool r) { calls += r; });
    w.Run(0.1f);
    ASSERT_TRUE(w.Active("AdPanel"));
    EXPECT_TRUE(w.Active("LblAdTimer"));
    engine::SceneManager::LoadScene("LevelSelect");
    w.Run(0.5f);
    EXPECT_EQ(w.SceneName(), "LevelSelect");
    ASSERT_TRUE(w.Active("AdPanel"));
    w.Run(3);  // the countdown ends: its label goes
    EXPECT_FALSE(w.Active("LblAdTimer"));
    ASSERT_TRUE(w.Click("BtnCloseAd"));
    w.Run(0.1f);
    EXPECT_EQ(calls, 1);
    // The map's own interstitial on load waited for the first one to close.
    ASSERT_TRUE(w.Active("AdPanel"));
    ASSERT_TRUE(w.Click("BtnCloseAd"));
    w.Run(0.1f);
    EXPECT_FALSE(w.Active("AdPanel"));
    // With both ads closed, time must run at normal speed again.
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace
