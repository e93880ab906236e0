/*
 * Runs the ad providers against the simulated network in engine time, from load through show and
 * close to reload. ProviderWorld puts one provider behind the static AdsController facade, so its
 * tests ask and show through the facade and close through the network. The typed tests run the
 * same scenario for both provider classes, which must behave alike. Two later tests work without
 * the controller and call the provider's Init and update themselves. Exact waits matter
 * throughout: a load takes 1 s, and a reload starts 2 s after a close or a failure unless that
 * timer is already spent.
 */
#include <gtest/gtest.h>

#include "AdsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/ads/AdmobAdsProvider.h"
#include "game/ads/AdmobAdsProvider2.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsSettings.h"

namespace {

using AdType = AdsProvider::AdType;

// The facade with one network provider of type P; the network closes ads when told to.
template <class P>
struct ProviderWorld : AdsWorld {
    explicit ProviderWorld(engine::ads::NetworkConfig config = Quick()) : AdsWorld(config) {
        engine::GameObject* o = engine::GameObject::Create("AdsController");
        settings = o->AddComponent<AdsSettings>();
        controller = o->AddComponent<AdsController>();
        controller->adsSettings = settings;
        provider = engine::GameObject::Create("AdmobAdsProvider")->AddComponent<P>();
        provider->provider = "admob";
        // Everything is wired before the first frame, so the components find each other when they
        // start.
        controller->providers.emplace_back(provider);
        // Two frames let the controller and the provider start. The tests then wait 1.2 s, enough
        // for a load of 1 s that began here.
        Run(kFrame * 2);
    }
    void Close() { network->CloseFullScreen(); }
    AdsSettings* settings;
    AdsController* controller;
    P* provider;
};

template <class P>
class Providers : public ::testing::Test {};
using Both = ::testing::Types<AdmobAdsProvider, AdmobAdsProvider2>;
// Each TYPED_TEST below is built and run once per class in the list, with TypeParam standing for
// the provider.
TYPED_TEST_SUITE(Providers, Both);

TYPED_TEST(Providers, RewardedClosedEarlyIsFalseWatchedIsTrueBeforeTheClose) {
    ProviderWorld<TypeParam> w;
    w.Run(1.2f);
    ASSERT_TRUE(AdsController::IsAdReady(AdType::unskipablevideo));
    std::vector<bool> results;
    AdsController::ShowAd(AdType::unskipablevideo, [&](bool r) { results.push_back(r); });
    w.Run(1);
    EXPECT_EQ(engine::Time::timeScale(), 0);  // the game waits behind the ad
    // An ad that is on screen is used up and no longer counts as ready.
    EXPECT_FALSE(AdsController::IsAdReady(AdType::unskipablevideo));
    w.Close();
    w.Run(0.2f);
    EXPECT_EQ(results, (std::vector<bool>{false}));
    EXPECT_EQ(engine::Time::timeScale(), 1);

    w.Run(3);  // reloaded: 2 s after the close, then 1 s to load
    ASSERT_TRUE(AdsController::IsAdReady(AdType::unskipablevideo));
    AdsController::ShowAd(AdType::unskipablevideo, [&](bool r) { results.push_back(r); });
    // By 5.2 s the reward has been given although nobody has closed the ad.
    w.Run(5.2f);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));  // the reward called back, the ad still shows
    EXPECT_TRUE(w.network->fullScreenShowing());
    w.Close();
    w.Run(0.2f);
    // The close after a reward must not call back again, or the player would get a second result
    // for one ad.
    EXPECT_EQ(results.size(), 2u);
    EXPECT_FALSE(w.network->fullScreenShowing());
}

TYPED_TEST(Providers, ASecondShowWhileOneIsOnScreenIsRefused) {
    ProviderWorld<TypeParam> w;
    w.Run(1.2f);
    int calls = 0;
    // Adding a bool counts only a true result. The refused show would add 10, so a total of 1
    // proves that the first callback ran once with true and the second not at all.
    AdsController::ShowAd(AdType::interstitial, [&](bool r) { calls += r; });
    w.Run(0.1f);
    EXPECT_FALSE(AdsController::IsAdReady(AdType::interstitial));
    w.provider->ShowAd(AdType::interstitial, [&](bool) { calls += 10; });  // forced past the facade
    w.Close();
    w.Run(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(w.network->fullScreenShowing());
}

TYPED_TEST(Providers, AShowWithNothingLoadedEndsWithoutCallbackAndBlocksNothing) {
    ProviderWorld<TypeParam> w;
    int calls = 0;
    // Only two frames have passed, far less than the 1 s load. The failed show must not leave the
    // provider believing that an ad is up, or the next show would be refused.
    w.provider->ShowAd(AdType::interstitial, [&](bool) { ++calls; });  // not loaded yet
    w.Run(1.2f);
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(AdsController::IsAdReady(AdType::interstitial));
    AdsController::ShowAd(AdType::interstitial, [&](bool r) { calls += r; });
    w.Run(0.1f);
    EXPECT_TRUE(w.network->fullScreenShowing());
    w.Close();
    w.Run(0.1f);
    EXPECT_EQ(calls, 1);
}

TYPED_TEST(Providers, ReloadsAfterClosesWaitOutTheSpentTimer) {
    ProviderWorld<TypeParam> w;
    w.Run(1.2f);
    // The helper ends one frame after the close, so the waits below start from about 0.02 s.
    auto showAndClose = [&] {
        AdsController::ShowAd(AdType::interstitial);
        w.Run(0.1f);
        w.Close();
        w.Run(kFrame);
    };
    showAndClose();
    // About 1.82 s after the close the reload has not even begun. The next 1.3 s bring it to 3.12
    // s, past the 2 s wait and the 1 s load.
    w.Run(1.8f);  // 2 s after the first close the reload starts; the load takes 1 s
    EXPECT_FALSE(AdsController::IsAdReady(AdType::interstitial));
    w.Run(1.3f);
    ASSERT_TRUE(AdsController::IsAdReady(AdType::interstitial));
    showAndClose();
    // About 1.12 s covers a load alone but not another 2 s wait, so being ready here shows that
    // the timer did not start again.
    w.Run(1.1f);  // the timer is spent: reload on the next frame, ready a second later
    EXPECT_TRUE(AdsController::IsAdReady(AdType::interstitial));
}

TEST(AdmobAdsProvider, FillZeroRetriesEveryTwoSecondsAndRatingRidesTheRequests) {
    AdsWorld w(Quick(0));
    auto* p = engine::GameObject::Create("AdmobAdsProvider")->AddComponent<AdmobAdsProvider>();
    p->provider = "admob";
    p->interstitialId = "sim-interstitial-house";
    p->bannerId = "sim-banner-house";
    p->rewardedVideoId = "sim-rewarded-house";
    p->Init();
    // These 660 frames are 11 s. Failures fall at 1, 4, 7 and 10 s, and a fifth would come at 13
    // s. No controller drives this provider, so update is called by hand after each frame.
    for (int i = 0; i < 60 * 11; ++i) {
        w.engine->Frame(kFrame);
        p->update();
    }
    const std::string failed = "HandleInterstitialFailedToLoad event received with message: no fill for unit \"sim-interstitial-house\" | admob";
    // Loads at 0, 3, 6, 9 s (1 s to answer, 2 s to retry), each failing.
    EXPECT_EQ(w.LogCount(failed), 4);
    EXPECT_EQ(w.LogCountPrefix("HandleFailedToReceiveAd event received with message: no fill"), 4);
    // The lookup throws if the rating was not attached to the request, so a missing entry fails
    // the test as well.
    EXPECT_EQ(engine::ads::RewardBasedVideoAd::Instance().lastRequest().extras.at("max_ad_content_rating"), "G");
    EXPECT_FALSE(p->IsAdReady(AdType::interstitial));
}

TEST(AdmobAdsProvider, AWrongUnitFailsWithAMessageNamingIt) {
    AdsWorld w;
    auto* p = engine::GameObject::Create("AdmobAdsProvider")->AddComponent<AdmobAdsProvider>();
    p->provider = "admob";
    p->interstitialId = "ca-app-pub-123/456";
    p->Init();
    // 80 frames are about 1.33 s, a little more than the network takes to answer.
    for (int i = 0; i < 80; ++i) {
        w.engine->Frame(kFrame);
        p->update();
    }
    EXPECT_TRUE(w.Logged("HandleInterstitialFailedToLoad event received with message: unit \"ca-app-pub-123/456\" is not a "
                         "simulated interstitial unit | admob"));
}

TEST(AdNetwork, InputIsHeldBackWhileAFullScreenAdShows) {
    ProviderWorld<AdmobAdsProvider> w;
    w.Run(1.2f);
    AdsController::ShowAd(AdType::interstitial);
    w.Run(0.1f);
    ASSERT_TRUE(w.network->fullScreenShowing());
    // An injected key is seen by the frame that follows, so each check comes after a Run.
    engine::Input::InjectKey("space", true);
    w.Run(kFrame);
    EXPECT_FALSE(engine::Input::WormTapDown());
    EXPECT_FALSE(engine::Input::GetKeyDown("space"));
    engine::Input::InjectKey("space", false);
    engine::Input::InjectMouseButton(0, true, {100, 100});
    w.Run(kFrame);
    EXPECT_FALSE(engine::Input::WormTapDown());
    EXPECT_EQ(engine::Input::touchCount(), 0);
    EXPECT_TRUE(engine::Input::UiPointer().down);  // the panel still takes its close click
    // Released before the ad closes, so no held button reaches the game afterwards.
    engine::Input::InjectMouseButton(0, false, {100, 100});
    w.Close();
    w.Run(0.1f);
    // A fresh press after the close must get through, which shows that the block ends with the ad.
    engine::Input::InjectKey("up", true);
    w.Run(kFrame);
    EXPECT_TRUE(engine::Input::WormTapDown());
}

}  // namespace
