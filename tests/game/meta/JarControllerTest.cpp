/*
 * Drives JarController through a real scene graph, with its shipped animations, under a wall clock
 * that moves only when a test sets it. JarRig builds the scene in Launch, and the tests then call
 * the controller as its buttons would: ShowTakePrizePanel picks a kind, then OpenJar pays it.
 * Results are read back from the labels, the panels' active flags, the log and the stored
 * preferences. Preferences outlive Relaunch, which is how the tests check what a restart restores.
 * Values the controller reads at start must be stored before Launch.
 */
#include "game/meta/JarController.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/anim/AnimationLibrary.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/meta/LocalTimeStamp.h"
#include "tests/game/meta/MetaWorld.h"
#include "tests/game/meta/TimeZoneScope.h"

using namespace std::chrono;
using V = MyPlayerPrefs::Variables;

namespace {

// The date is fixed and the time is UTC. JarRig sets the local zone to UTC0, so local stamps made
// from these points show the same hours.
system_clock::time_point At(int h, int m, int s) { return system_clock::time_point{sys_days{2026y / 6 / 1}} + hours(h) + minutes(m) + seconds(s); }

std::string AnimFile(const std::string& name) { return std::string(INCHWORM_SOURCE_DIR) + "/assets/anim/" + name; }

// The map's jar: a free kind and a paid one (lives and coins as each test sets them), the shipped
// jar armature and prize animation, and a rewarded video the test answers by hand.
struct JarRig {
    // Declared before the world, so the zone is in force while the world is built and is restored
    // only after the world is gone.
    TimeZoneScope zone{"UTC0"};
    MetaWorld world;
    JarController* jar = nullptr;
    bool videoReady = false;
    int videosShown = 0;
    std::function<void(bool)> pendingVideo;
    // The first two numbers are lives and coins, where -1 asks for a random amount; the last is
    // the price in coins. So the second kind costs 50 and pays 5 lives and 20 coins.
    std::vector<JarController::JarReward> kinds = {{-1, -1, 0, 1, 0}, {5, 20, 2, 3, 50}};

    JarRig() { engine::WallClock::Set(At(10, 0, 0)); }

    // Builds the objects and wires them to the controller, then runs one frame, so the
    // controller's first frame already finds every reference, reward and callback set. A test that
    // wants other prizes has to change kinds before calling this.
    void Launch() {
        engine::GameObject* root = engine::GameObject::Create("Map");
        auto make = [](const std::string& name, engine::GameObject* parent) { return engine::GameObject::Create(name, parent); };
        jar = root->AddComponent<JarController>();
        engine::GameObject* panel = make("TakePrizePanel", root);
        engine::GameObject* armature = make("Jar", panel);
        make("JarGlow", armature);
        engine::GameObject* body = make("JarBody", armature);
        for (const char* part : {"JarLid", "JarLidOpen", "JarGoldLid", "JarGoldLidOpen"}) make(part, body);
        jar->jar = armature->AddComponent<engine::Armature>();
        jar->jar->SetData(engine::AnimationLibrary::LoadArmature(AnimFile("jar.json")));
        engine::GameObject* prize = make("Prize", panel);
        jar->prize = prize->AddComponent<engine::Animator>();
        jar->prize->SetData(engine::AnimationLibrary::LoadAnimator(AnimFile("jar_prize.json")));
        jar->lblLivesPrize = make("LblLivesPrize", prize)->AddComponent<engine::ui::Text>();
        jar->lblCoinsPrize = make("LblCoinsPrize", prize)->AddComponent<engine::ui::Text>();
        jar->imgInfinity = make("ImgInfinity", prize)->AddComponent<engine::ui::Image>();
        jar->btnOpenJar = make("BtnOpenJar", panel);
        jar->takePrizePanel = panel;
        panel->SetActive(false);
        engine::GameObject* icon = make("JarIcon", root);
        jar->jarIcon = icon->AddComponent<engine::Animator>();
        jar->jarIcon->SetData(engine::AnimationLibrary::LoadAnimator(AnimFile("jar_icon.json")));
        // Starts disabled, so an enabled icon after the first frame is the controller's doing.
        jar->jarIcon->SetEnabled(false);
        jar->lblTimer = make("LblTimer", root)->AddComponent<engine::ui::Text>();
        jar->lblBalance = make("LblBalance", root)->AddComponent<engine::ui::Text>();
        jar->openJarNowPanel = make("OpenJarNowPanel", root);
        jar->openJarNowPanel->SetActive(false);
        jar->rewards = kinds;
        // The flag is read at the moment of the question, so a test can make a video ready after
        // Launch. The lambda holds the rig's address, so the rig must stay where it was built.
        jar->isRewardedReady = [this] { return videoReady; };
        // Only keeps the callback, so a request stays open until the test calls pendingVideo. The
        // callback remains stored after a call, which lets a test answer the same request twice.
        jar->showRewarded = [this](std::function<void(bool)> done) {
            ++videosShown;
            pendingVideo = std::move(done);
        };
        world.Run(1);
    }
    // The old jar pointer is of no use once the world restarts; Launch replaces it with the new
    // controller.
    void Relaunch() {
        world.Relaunch();
        Launch();
    }
    // Past the map's introduction, with the free jar opened at `opened`.
    void OpenedFreeJarAt(system_clock::time_point opened) {
        MyPlayerPrefs::SetValue(V::IsMapShowed, true);
        // The clock is set before the jar opens because the refill moment is counted from the
        // opening: opened at 10:00:00, the next free jar is due at 11:00:00.
        engine::WallClock::Set(opened);
        Launch();
        jar->ShowTakePrizePanel(0);
        jar->OpenJar();
    }
    // The clock moves to `t` and one frame runs.
    std::string TimerAt(system_clock::time_point t) {
        engine::WallClock::Set(t);
        world.Run(1);
        return jar->lblTimer->text();
    }
    bool PanelShown() const { return jar->takePrizePanel->activeSelf(); }
    bool OfferShown() const { return jar->openJarNowPanel->activeSelf(); }
    // The fallback of 30 is the count a fresh install has, so differences taken before anything is
    // stored come out right.
    int Lives() { return MyPlayerPrefs::GetValue(V::Lives, 30); }
    int Balance() { return MyPlayerPrefs::GetValue(V::Balance, 0); }
};

}  // namespace

TEST(JarController, AFreshInstallHasTheJarReadyBeforeAndAfterTheMapIntroduction) {
    JarRig r;
    r.Launch();
    EXPECT_TRUE(r.jar->jarAvaliableNow());
    EXPECT_EQ(r.jar->lblTimer->text(), "FREE");
    EXPECT_TRUE(r.jar->jarIcon->enabled());
    EXPECT_EQ(r.world.LogCount("New Jar"), 1);
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "1");

    MyPlayerPrefs::SetValue(V::IsMapShowed, true);  // the introduction ran
    r.Relaunch();
    EXPECT_TRUE(r.jar->jarAvaliableNow());
    EXPECT_EQ(r.jar->lblTimer->text(), "FREE");
    // Ready at start, so the refill moment lies in the past.
    EXPECT_LT(r.jar->newJarTime(), engine::WallClock::Now());
}

TEST(JarController, TheFreeJarCountsAnHourInMinutesAndSeconds) {
    JarRig r;
    r.OpenedFreeJarAt(At(10, 0, 0));
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    EXPECT_FALSE(r.jar->jarIcon->enabled());
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "0");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::NewJarTime).stored, LocalTimeStamp::Format(At(11, 0, 0)));

    // 11:00:00 less 10:50:55 leaves 9 minutes 5 seconds.
    EXPECT_EQ(r.TimerAt(At(10, 50, 55)), "09:05");
    EXPECT_EQ(r.TimerAt(At(10, 59, 59)), "00:01");
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    // Starting may already have logged a ready jar, so the count is compared with its value just
    // before the refill.
    const int before = r.world.LogCount("New Jar");
    // The refill moment itself counts as reached; one second earlier the jar was still closed.
    EXPECT_EQ(r.TimerAt(At(11, 0, 0)), "FREE");
    EXPECT_TRUE(r.jar->jarAvaliableNow());
    EXPECT_TRUE(r.jar->jarIcon->enabled());
    EXPECT_EQ(r.world.LogCount("New Jar"), before + 1);
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "1");
}

TEST(JarController, AClockSetBackShowsOnlyTheMinutesAndKeepsTheJarClosed) {
    JarRig r;
    r.OpenedFreeJarAt(At(10, 0, 0));
    EXPECT_EQ(r.TimerAt(At(8, 0, 0)), "00:00");  // three hours to go: hours are not shown
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    // Two hours, 29 minutes and 50 seconds remain until 11:00:00, and the hours are dropped. The
    // refill moment does not move with the clock.
    EXPECT_EQ(r.TimerAt(At(8, 30, 10)), "29:50");
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    EXPECT_EQ(r.TimerAt(At(11, 0, 0)), "FREE");
}

TEST(JarController, TheCountdownSurvivesARestart) {
    JarRig r;
    r.OpenedFreeJarAt(At(10, 0, 0));
    engine::WallClock::Set(At(10, 30, 0));
    // The new controller has only the stored 11:00:00 to go by; a countdown restarted at launch
    // would not show 30:00 here.
    r.Relaunch();
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    EXPECT_EQ(r.jar->lblTimer->text(), "30:00");
    EXPECT_EQ(r.TimerAt(At(11, 0, 0)), "FREE");

    // Without a stored moment the hour starts now and is stored; an unreadable one starts it
    // now without storing it.
    MyPlayerPrefs::SetValue(V::IsJarAvaliable, false);
    // The jar became ready at 11:00 and was stored so, which is why the flag is cleared along with
    // the moment; a ready jar would have no countdown to start.
    MyPlayerPrefs::DeleteKey(V::NewJarTime);
    engine::WallClock::Set(At(12, 0, 0));
    r.Relaunch();
    EXPECT_EQ(r.jar->lblTimer->text(), "00:00");  // an hour: minutes component 0
    EXPECT_EQ(MyPlayerPrefs::Peek(V::NewJarTime).stored, LocalTimeStamp::Format(At(13, 0, 0)));
    EXPECT_EQ(r.TimerAt(At(12, 0, 1)), "59:59");

    MyPlayerPrefs::SetValue(V::NewJarTime, "tomorrow");
    r.Relaunch();
    // The relaunch happened at 12:00:01, so the new hour ends at 13:00:01 and 59:59 remains. Had
    // the earlier 13:00:00 still counted, the label would read 59:58.
    EXPECT_EQ(r.TimerAt(At(12, 0, 2)), "59:59");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::NewJarTime).stored, "tomorrow");
}

TEST(JarController, OpeningPaysItsPrize) {
    struct Row {
        int lives, coins;
        int livesBefore;
        int livesAfter;          // stored
        std::string livesLabel;  // "hidden" when not shown
        bool infinity;
        std::string coinsLabel;
    } rows[] = {
        {3, 7, 30, 33, "x3", false, "x7"},                // no cap on lives
        {0, 12, 30, 30, "hidden", false, "x12"},
        {4, 0, 2, 6, "x4", false, "hidden"},
        {10000, 5, 30, 30, "", true, "x5"},               // infinity: the stored lives stay
    };
    for (const Row& row : rows) {
        JarRig r;
        // Fixed amounts replace the random ones, and they must be in place before Launch hands the
        // list to the controller.
        r.kinds[0] = {row.lives, row.coins, 0, 1, 0};
        MyPlayerPrefs::SetValue(V::Lives, row.livesBefore);
        MyPlayerPrefs::SetValue(V::Balance, 100);
        r.Launch();
        r.jar->ShowTakePrizePanel(0);
        EXPECT_EQ(MetaWorld::LastSound(), "tap");
        EXPECT_TRUE(r.PanelShown());
        r.jar->OpenJar();
        EXPECT_EQ(MetaWorld::LastSound(), "openJar");
        // Serves only to name the row in failure messages.
        const std::string lives = row.lives == 10000 ? "inf" : std::to_string(row.lives);
        EXPECT_EQ(r.Lives(), row.livesAfter) << lives;
        EXPECT_EQ(r.Balance(), 100 + row.coins) << lives;
        EXPECT_EQ(r.jar->lblBalance->text(), std::to_string(100 + row.coins)) << lives;
        // A prize that is not paid hides its label's object, so the active flag is checked before
        // the text, which may be left from the scene.
        auto label = [](engine::ui::Text* t) { return t->gameObject()->activeSelf() ? t->text() : std::string("hidden"); };
        EXPECT_EQ(label(r.jar->lblLivesPrize.get()), row.livesLabel) << lives;
        EXPECT_EQ(label(r.jar->lblCoinsPrize.get()), row.coinsLabel) << lives;
        EXPECT_EQ(r.jar->imgInfinity->gameObject()->activeSelf(), row.infinity) << lives;
        EXPECT_FALSE(r.jar->btnOpenJar->activeSelf());
        EXPECT_EQ(r.jar->prize->currentStateName(), "Appear");
    }
}

TEST(JarController, RandomPrizesStayInTheirRanges) {
    JarRig r;
    r.Launch();
    // Seeded after Launch, so whatever the start draws cannot shift the sequence and each run sees
    // the same 300 prizes.
    engine::Random::InitState(11);
    std::set<int> lives, coins;
    for (int i = 0; i < 300; ++i) {
        // Opening closes the free jar, and with no video ready the next round would be refused;
        // this makes it ready again without waiting an hour.
        r.jar->JarReady();
        const int l = r.Lives(), c = r.Balance();
        r.jar->ShowTakePrizePanel(0);
        r.jar->OpenJar();
        lives.insert(r.Lives() - l);
        coins.insert(r.Balance() - c);
    }
    // Comparing whole sets checks both directions: no prize falls outside the range, and each
    // value in it, both ends included, turns up at least once.
    EXPECT_EQ(lives, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(coins, (std::set<int>{5, 6, 7, 8, 9, 10}));
}

TEST(JarController, TheOpenPanelClosesWhenTheOpenAnimationEndsOnly) {
    JarRig r;
    r.Launch();
    r.jar->ShowTakePrizePanel(0);
    EXPECT_EQ(r.jar->jar->lastAnimationName(), "stand_free");
    // A full pass of the looping stand animation must not be taken for the end of the opening one.
    r.world.Run(200);  // the stand animation loops for four seconds
    EXPECT_TRUE(r.PanelShown());
    r.jar->OpenJar();
    EXPECT_EQ(r.jar->jar->lastAnimationName(), "open_free");
    // This stops just short of the opening animation's 2.6 s end, and the next ten frames cross
    // it, so the panel has to close in between.
    r.world.Run(125);
    EXPECT_TRUE(r.PanelShown());
    r.world.Run(10);  // past 2.6 s
    EXPECT_FALSE(r.PanelShown());
}

TEST(JarController, AKindOutOfTheListStandsForTheFreeJarAndItsReadiness) {
    JarRig r;
    MyPlayerPrefs::SetValue(V::Balance, 10);
    r.Launch();
    // The list has two kinds, so 7 is out of range and falls back to index 0. The log still shows
    // the number that was asked for.
    r.jar->ShowTakePrizePanel(7);
    EXPECT_EQ(r.world.LogCount("show 7 True"), 1);
    EXPECT_TRUE(r.PanelShown());
    EXPECT_EQ(r.jar->reward, 0);
    EXPECT_EQ(r.jar->jar->lastAnimationName(), "stand_free");
    r.jar->OpenJar();
    // Long enough for the opening animation to end and close the panel; otherwise the refusals
    // below would find it still shown.
    r.world.Run(140);
    ASSERT_FALSE(r.PanelShown());
    ASSERT_FALSE(r.jar->jarAvaliableNow());

    // Counting down, it must not open: the offer comes only with a video ready.
    for (int kind : {7, -1, 0}) {
        r.jar->ShowTakePrizePanel(kind);
        EXPECT_FALSE(r.PanelShown()) << kind;
        EXPECT_FALSE(r.OfferShown()) << kind;
    }
    EXPECT_EQ(r.world.LogCount("show 7 False"), 1);
    r.videoReady = true;
    r.jar->ShowTakePrizePanel(7);
    EXPECT_FALSE(r.PanelShown());
    EXPECT_TRUE(r.OfferShown());
}

TEST(JarController, APaidJarTakesItsPriceAndLeavesTheFreeCountdownAlone) {
    JarRig r;
    MyPlayerPrefs::SetValue(V::Balance, 49);
    r.OpenedFreeJarAt(At(10, 0, 0));
    // The free prize adds at least 5 coins to the 49. The last check on this rig uses it to show
    // that the free jar did pay.
    const int coinsAfterFree = r.Balance();
    const std::string refill = MyPlayerPrefs::Peek(V::NewJarTime).stored;
    r.world.Run(140);

    // One coin short of the price, set again because the free prize raised the balance.
    MyPlayerPrefs::SetValue(V::Balance, 49);
    r.jar->ShowTakePrizePanel(1);  // 50 coins
    EXPECT_EQ(MetaWorld::LastSound(), "no");
    EXPECT_FALSE(r.PanelShown());
    EXPECT_EQ(r.Balance(), 49);

    MyPlayerPrefs::SetValue(V::Balance, 50);
    r.jar->ShowTakePrizePanel(1);
    EXPECT_EQ(MetaWorld::LastSound(), "buy");
    EXPECT_EQ(r.jar->lblBalance->text(), "0");
    EXPECT_EQ(r.Balance(), 50);  // owed until the jar opens: a game closed now has paid nothing
    EXPECT_EQ(r.jar->jar->lastAnimationName(), "stand_gold");
    engine::PlayerPrefs& store = engine::PlayerPrefs::Instance();
    // Counted after the purchase, so the difference covers OpenJar alone.
    const int commits = store.Commits();
    r.jar->OpenJar();
    EXPECT_EQ(store.Commits() - commits, 1);  // the price and the prize together
    // 50 coins less the price of 50, plus the prize of 20.
    EXPECT_EQ(r.Balance(), 20);
    EXPECT_EQ(MyPlayerPrefs::Peek(V::NewJarTime).stored, refill);
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "0");
    EXPECT_EQ(r.TimerAt(At(10, 30, 0)), "30:00");
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    EXPECT_GT(coinsAfterFree, 49);

    // With the free jar ready, a paid one closes it for a frame only: its refill moment is past.
    JarRig ready;
    MyPlayerPrefs::SetValue(V::IsMapShowed, true);
    MyPlayerPrefs::SetValue(V::Balance, 50);
    ready.Launch();
    ready.jar->ShowTakePrizePanel(1);
    ready.jar->OpenJar();
    EXPECT_FALSE(ready.jar->jarAvaliableNow());
    ready.world.Run(1);
    EXPECT_TRUE(ready.jar->jarAvaliableNow());
    EXPECT_EQ(ready.jar->lblTimer->text(), "FREE");
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "1");
}

TEST(JarController, AVideoWatchedToTheEndOpensTheFreeJarAndNothingElseDoes) {
    JarRig r;
    r.OpenedFreeJarAt(At(10, 0, 0));
    // Lets the panel from the first opening close, so that PanelShown below speaks for the video
    // alone.
    r.world.Run(140);
    r.videoReady = true;
    r.jar->ShowTakePrizePanel(0);
    ASSERT_TRUE(r.OfferShown());

    r.jar->OpenJarNow();
    ASSERT_EQ(r.videosShown, 1);
    r.pendingVideo(false);  // closed early
    EXPECT_FALSE(r.jar->jarAvaliableNow());
    EXPECT_TRUE(r.OfferShown());
    EXPECT_FALSE(r.PanelShown());
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "0");
    // The early close already settled this request, so a later success must not open the jar; it
    // takes a new OpenJarNow to ask again.
    r.pendingVideo(true);  // a late second answer to the same request
    EXPECT_FALSE(r.jar->jarAvaliableNow());

    r.jar->OpenJarNow();
    r.pendingVideo(true);
    EXPECT_TRUE(r.jar->jarAvaliableNow());
    EXPECT_TRUE(r.PanelShown());
    EXPECT_FALSE(r.OfferShown());
    EXPECT_EQ(r.jar->reward, 0);
    EXPECT_EQ(MyPlayerPrefs::Peek(V::IsJarAvaliable).stored, "1");
    r.jar->OpenJar();
    // Frames leave the wall clock at 10:00:00, so opening the jar earned by the video starts a
    // full hour from there.
    EXPECT_EQ(MyPlayerPrefs::Peek(V::NewJarTime).stored, LocalTimeStamp::Format(At(11, 0, 0)));

    // No video to show: no answer, and the offer stays.
    r.world.Run(140);
    r.jar->ShowTakePrizePanel(0);
    // Calling an empty std::function throws, so OpenJarNow has to check for one first. videoReady
    // is still true, which is why the offer appeared at all.
    r.jar->showRewarded = nullptr;
    r.jar->OpenJarNow();
    EXPECT_TRUE(r.OfferShown());
    EXPECT_FALSE(r.jar->jarAvaliableNow());
}
