/*
 * Checks how the ads facade picks a provider for each request, when it initialises, and what it
 * shows on scene loads and worm deaths. FacadeWorld puts the settings and the controller on one
 * object and hangs fake providers under it; a test adds its providers, calls Start to run the
 * first frames, then asks for ads through the controller's static calls. Each fake provider
 * records the types it was asked to show, and the assertions read that record. The last test
 * covers the component that shows a banner by itself.
 */
#include "game/ads/AdsController.h"

#include <gtest/gtest.h>

#include "AdsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "game/ads/AdsOnDeath.h"
#include "game/ads/AutoBanner.h"
#include "game/ads/AdsSettings.h"

namespace {

using AdType = AdsProvider::AdType;

// A provider whose readiness the test sets; it records what it was asked to show.
class FakeProvider : public AdsProvider {
public:
    bool ready = true, bannerReady = false;  // a ready banner would be shown by the facade's frame
    std::vector<AdType> shown;
    bool IsAdReady(AdType type) override { return type == AdType::banner ? bannerReady : ready; }
    void ShowAd(AdType type, OnFinish onFinish) override {
        shown.push_back(type);
        // Reports success inside the call, so a test can count callbacks right after ShowAd
        // without running a frame.
        if (onFinish) onFinish(true);
    }
};

struct FacadeWorld : AdsWorld {
    FacadeWorld() {
        engine::GameObject* o = engine::GameObject::Create("AdsController");
        settings = o->AddComponent<AdsSettings>();
        controller = o->AddComponent<AdsController>();
        controller->adsSettings = settings;
    }
    // Chance is on a scale where 0 is passed over in the first pass and 100 is taken. The two
    // flags say on which parity of the controller's count the provider may be picked.
    FakeProvider* Add(const std::string& name, float chance, bool onEven, bool onOdd) {
        // Under the facade's object, so they live as long as it.
        auto* p = engine::GameObject::Create(name, controller->gameObject())->AddComponent<FakeProvider>();
        p->provider = name;
        p->chance = chance;
        p->onEven = onEven;
        p->onOdd = onOdd;
        controller->providers.emplace_back(p);
        return p;
    }
    void Start() { Run(kFrame * 2); }
    AdsSettings* settings;
    AdsController* controller;
};

TEST(AdsController, ParityAlternatesTheFirstPass) {
    FacadeWorld w;
    // A fixed seed makes the chance draws repeat from run to run.
    engine::Random::InitState(1);
    auto* a = w.Add("A", 100, true, false);
    auto* b = w.Add("B", 100, false, true);
    w.Start();
    ASSERT_TRUE(AdsController::IsReady());
    // No frame is run between the requests, so the alternation comes from the controller's count
    // alone: four ads shown split two and two.
    for (int i = 0; i < 4; ++i) AdsController::ShowAd(AdType::interstitial);
    EXPECT_EQ(a->shown.size(), 2u);
    EXPECT_EQ(b->shown.size(), 2u);
    EXPECT_EQ(w.controller->count, 4);
}

TEST(AdsController, ChanceZeroGoesToTheOtherAndBackThroughTheSecondPass) {
    FacadeWorld w;
    auto* a = w.Add("A", 0, true, true);
    auto* b = w.Add("B", 100, true, true);
    w.Start();
    for (int i = 0; i < 3; ++i) AdsController::ShowAd(AdType::interstitial);
    EXPECT_EQ(a->shown.size(), 0u);
    EXPECT_EQ(b->shown.size(), 3u);
    // With B out, the first pass finds nobody, since A has chance 0. The second pass ignores the
    // chance and A gets the ad, so its record goes from 0 to 1.
    b->ready = false;
    int calls = 0;
    AdsController::ShowAd(AdType::interstitial, [&](bool) { ++calls; });
    EXPECT_EQ(a->shown.size(), 1u);
    EXPECT_EQ(calls, 1);
}

// A dropped request never calls onFinish, so a caller must not wait for it. The count also stays
// at 0, which keeps the parity turn for the next ad that is really shown.
TEST(AdsController, NothingReadyOrNotStartedDropsWithoutCallback) {
    FacadeWorld w;
    auto* a = w.Add("A", 100, true, true);
    int calls = 0;
    AdsController::ShowAd(AdType::unskipablevideo, [&](bool) { ++calls; });  // before start
    EXPECT_FALSE(AdsController::IsAdReady(AdType::unskipablevideo));
    EXPECT_TRUE(w.Logged("Show ad unskipablevideo False"));
    w.Start();
    a->ready = false;
    w.controller->enableLogs = true;
    AdsController::ShowAd(AdType::unskipablevideo, [&](bool) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.controller->count, 0);
    EXPECT_TRUE(w.Logged("Failed False"));
    EXPECT_TRUE(w.Logged("Ads controller initialized"));
}

// Providers are initialised only after the settings report ready, and two frames are enough for
// the controller to notice.
TEST(AdsController, InitialisationWaitsForTheSettings) {
    FacadeWorld w;
    auto* a = w.Add("A", 100, true, true);
    w.settings->ready = false;
    w.Start();
    EXPECT_FALSE(AdsController::IsReady());
    EXPECT_FALSE(a->isInited());
    w.settings->ready = true;
    w.Run(kFrame * 2);
    EXPECT_TRUE(AdsController::IsReady());
    EXPECT_TRUE(a->isInited());
}

TEST(AdsController, InitialisationGivesUpWaitingAfterThirtySeconds) {
    FacadeWorld late;
    late.settings->ready = false;
    late.Start();
    // Two frames plus 29 s is still under the 30 s limit; the next 1.5 s takes it past 30 s, and
    // the controller starts although the settings never became ready.
    late.Run(29);
    EXPECT_FALSE(AdsController::IsReady());
    late.Run(1.5f);
    EXPECT_TRUE(AdsController::IsReady());
}

// An index inside a list follows its entry, and an index past the end counts as on. Both lists
// have two entries, so scene 1 is off and scene 2 is on.
TEST(AdsController, SceneLoadRows) {
    FacadeWorld w;
    auto* a = w.Add("A", 100, true, true);
    w.settings->showTopBanner = {false, false};
    w.settings->showAds = {false, false};
    a->bannerReady = true;
    w.Start();
    a->shown.clear();
    engine::SceneManager::LoadScene("Menu");  // index 1: listed off
    w.Run(kFrame * 2);
    EXPECT_TRUE(a->shown.empty());
    EXPECT_FALSE(w.controller->shouldShowBanner);

    engine::SceneManager::Register("Beyond", [](engine::Scene&) {});  // index 2: beyond both lists
    engine::SceneManager::LoadScene("Beyond");
    w.Run(kFrame * 2);
    // The banner from the per-frame step, and one full-screen ad tried at load.
    EXPECT_NE(std::find(a->shown.begin(), a->shown.end(), AdType::banner), a->shown.end());
    EXPECT_EQ(std::count_if(a->shown.begin(), a->shown.end(), [](AdType t) { return t != AdType::banner; }), 1);

    a->shown.clear();
    // Turning off ads on load stops the full-screen ad even for a scene beyond the lists.
    w.settings->showAdsOnLoad = false;
    engine::SceneManager::LoadScene("Beyond");
    w.Run(kFrame * 2);
    EXPECT_EQ(std::count_if(a->shown.begin(), a->shown.end(), [](AdType t) { return t != AdType::banner; }), 0);
}

TEST(AdsController, EveryTenthCountedDeathTriesAFullScreenAd) {
    FacadeWorld w;
    auto* a = w.Add("A", 100, true, true);
    w.settings->showAdsOnLoad = false;  // the death counter runs all the same
    w.Start();
    a->shown.clear();
    AdsOnDeath* deaths = AdsOnDeath::Instance();
    EXPECT_EQ(deaths->gameObject()->name, "AdsOnDeath");
    // 25 deaths give ads at the 10th and the 20th, and the counter, restarted each time, ends at
    // 5.
    for (int i = 0; i < 25; ++i) deaths->WormDead();
    EXPECT_EQ(a->shown.size(), 2u);
    EXPECT_EQ(deaths->counter(), 5);
}

// The newcomer takes its whole object with it within a frame, and the first controller stays the
// instance.
TEST(AdsController, ASecondControllerRemovesItself) {
    FacadeWorld w;
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<AdsController>();
    w.Run(kFrame);
    EXPECT_EQ(AdsController::Instance(), w.controller);
    EXPECT_EQ(engine::GameObject::Find("Other"), nullptr);
}

}  // namespace

namespace {

TEST(AutoBanner, ShowsTheBannerAfterEveryLoadWhateverTheLists) {
    FacadeWorld w;
    auto* a = w.Add("A", 100, true, true);
    a->bannerReady = true;
    w.settings->showTopBanner = {false, false};
    w.settings->showAds = {false, false};
    engine::GameObject::Create("AutoBanner")->AddComponent<AutoBanner>();
    w.Start();
    // With both scenes listed off, the controller shows no banner of its own, so each one counted
    // comes from AutoBanner. One after the start and two after the load, over several frames,
    // means one per load and not one per frame.
    auto banners = [&] { return std::count(a->shown.begin(), a->shown.end(), AdType::banner); };
    EXPECT_EQ(banners(), 1);
    engine::SceneManager::LoadScene("Menu");
    w.Run(kFrame * 3);
    EXPECT_EQ(banners(), 2);
}

}  // namespace
