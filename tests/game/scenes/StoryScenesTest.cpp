// The title scenes, the cutscenes and the tutorial, run headless in the real scene wiring.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdsController.h"
#include "game/core/Settings.h"
#include "game/meta/AnyPress.h"
#include "game/meta/FirstScene.h"
#include "game/meta/Intro.h"
#include "game/meta/Outro.h"
#include "game/meta/Start0Scene.h"
#include "game/meta/Tutorial.h"
#include "game/meta/TutorialMole.h"
#include "game/meta/TutorialTrigger.h"
#include "game/play/Worm.h"
#include "game/scenes/TutorialScene.h"
#include "tests/game/play/LevelWorld.h"

namespace {

constexpr float kFrame = LevelWorld::kFrame;

// A fresh application run: the per-run statics as at start-up.
struct Story : LevelWorld {
    // These statics outlive a world, so each new Story clears them; a test that makes several gets
    // a fresh run each time.
    Story() : LevelWorld({ShortLevel(4, 20, 10, 0)}) {
        FirstScene::justLaunched = true;
        Tutorial::firstStepPassed = false;
    }
    // Seconds until the active scene is `name`, at most `limit`; -1 when it never comes.
    float Until(const std::string& name, float limit) {
        // The name is checked before each frame, so a scene that is already active gives 0, and a
        // limit of 0 only asks about the present moment.
        for (float t = 0; t <= limit; t += kFrame) {
            if (SceneName() == name) return t;
            engine->Frame(kFrame);
        }
        return -1;
    }
    void Load(const std::string& name) {
        engine::SceneManager::LoadScene(name);
        // LoadScene only requests the change; this frame carries it out for a scene that loads at
        // once.
        engine->Frame(kFrame);
    }
    // One frame sees the key go down and one sees it released, so a tap costs two frames of game
    // time.
    void Space() {
        engine::Input::InjectKey("space", true);
        engine->Frame(kFrame);
        engine::Input::InjectKey("space", false);
        engine->Frame(kFrame);
    }
    template <class T>
    T* Find() { return engine::FindObjectOfType<T>(); }
};

// ---- boot

TEST(Boot, WithoutATapTheTitleComesAfterFiveSecondsWithThePerRunFlagsReset) {
    Story w;
    // Both values are first set to something other than their reset state, or the checks after the
    // load would prove nothing.
    MyPlayerPrefs::SetValue(V::PrevLevel, 3);
    MyPlayerPrefs::SetValue(V::ShowAd, true);
    w.Load("Boot");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::PrevLevel, 0), -1);
    EXPECT_FALSE(MyPlayerPrefs::GetValue(V::ShowAd, true));
    EXPECT_NEAR(w.Until("FirstScene", 6), 5.0f, 3 * kFrame);
}

TEST(Boot, ATapAtOneSecondShowsTheTitleHalfASecondLaterOrWhenASlowLoadEnds) {
    struct Row {
        int loadFrames;
        // Loading starts with the boot scene, so by the tap one second of it has passed. With one
        // load frame the half second after the tap decides; with 150 frames the rest of the load
        // does.
        float expected;  // seconds after the tap
    } rows[] = {{1, 0.5f}, {150, 150 * kFrame - 1}};
    for (const Row& row : rows) {
        Story w;
        engine::SceneManager::Register("SlowTitle", [](engine::Scene&) { engine::GameObject::Create("Title"); }, row.loadFrames);
        engine::SceneManager::Register("TestBoot", [](engine::Scene&) {
            // The boot object is built by hand here so that it can lead to the registered scene
            // with the chosen load time.
            auto* boot = engine::GameObject::Create("Start0Scene")->AddComponent<Start0Scene>();
            boot->nextScene = "SlowTitle";
            boot->gameObject()->AddComponent<AnyPress>()->onPress.AddListener(boot, &Start0Scene::StartNow);
        });
        w.Load("TestBoot");
        w.Run(1);
        w.Space();
        // Space has already used two frames since the tap, and they are added back.
        EXPECT_NEAR(w.Until("SlowTitle", 6) + 2 * kFrame, row.expected, 3 * kFrame) << row.loadFrames;
    }
}

// ---- title

TEST(Title, TheLanguageChoosesTheSocialButton) {
    const char* old = std::getenv("LC_ALL");
    // Copied, because setenv may overwrite the text that getenv's pointer refers to.
    const std::string saved = old ? old : "";
    for (auto [locale, vk] : {std::pair{"ru_RU.UTF-8", true}, {"en_GB.UTF-8", false}, {"de_DE.UTF-8", false}}) {
        // Set before the title scene loads, as the buttons are chosen by the language found then.
        setenv("LC_ALL", locale, 1);
        Story w;
        w.Load("FirstScene");
        EXPECT_EQ(w.Active("BtnVK"), vk) << locale;
        EXPECT_EQ(w.Active("BtnFB"), !vk) << locale;
    }
    // A variable that wasn't set is removed again rather than left empty, so later tests see the
    // environment as it was.
    if (old) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
}

TEST(Title, DeathSeriesIsSetOncePerRunAndTheBannerIsHiddenAtEachVisit) {
    Story w;
    AdsController::ShowTopBanner();
    w.Load("FirstScene");
    EXPECT_FALSE(AdsController::Instance()->shouldShowBanner);
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::DeathSeries, 0), 5);
    // A value other than 5, so that a second visit that set the series again would be noticed.
    MyPlayerPrefs::SetValue(V::DeathSeries, 2);
    w.Load("LevelSelect");
    w.Load("FirstScene");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::DeathSeries, 0), 2);
    FirstScene::justLaunched = true;  // the next application run
    w.Load("FirstScene");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::DeathSeries, 0), 5);
}

TEST(Title, TheReplayButtonsFollowTheStoredFlagsAndPlayChoosesByTheTutorial) {
    for (bool passed : {false, true})
        for (bool outro : {false, true}) {
            Story w;
            MyPlayerPrefs::SetValue(V::IsTutorialPassed, passed);
            MyPlayerPrefs::SetValue(V::IsOutroAvaliable, outro);
            w.Load("FirstScene");
            EXPECT_EQ(w.Active("BtnIntro"), passed);
            EXPECT_EQ(w.Active("BtnOutro"), outro);
            ASSERT_TRUE(w.Click("BtnPlay"));
            // Only the tutorial flag decides where play leads; the outro flag varies here without
            // effect.
            EXPECT_GE(w.Until(passed ? "LevelSelect" : "Intro", 2), 0) << passed;
        }
}

TEST(Title, TheDebugSwitchesAreOffInTheShippedSceneAndWorkWhenSet) {
    Story w;
    MyPlayerPrefs::SetValue(V::Balance, 7);
    w.Load("FirstScene");
    FirstScene* title = w.Find<FirstScene>();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->getMoney);
    EXPECT_FALSE(title->deleteAll);
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 7);

    // A second title component in the running scene; its start in the next frame carries out the
    // switch. The balance becomes 2000, not 2007, so it is set and not added to.
    auto* debug = engine::GameObject::Create("Debug")->AddComponent<FirstScene>();
    debug->getMoney = true;
    w.engine->Frame(kFrame);
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Balance, 0), 2000);
    auto* wipe = engine::GameObject::Create("Wipe")->AddComponent<FirstScene>();
    wipe->deleteAll = true;
    w.engine->Frame(kFrame);
    EXPECT_FALSE(MyPlayerPrefs::HasKey(V::Balance));
}

TEST(Title, OnlyADebugBuildOffersTheLevelEditor) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug build" : "shipped build");
        Story w;
        // Must come before the load, since the scene decides then whether to offer the button.
        Settings::isDebugBuild = debug;
        w.Load("FirstScene");
        EXPECT_EQ(w.Active("BtnLevelEditor"), debug);
        if (debug) {
            ASSERT_TRUE(w.Click("BtnLevelEditor"));
            EXPECT_GE(w.Until("LevelEditor", 1), 0);
        }
        // The flag is static and would otherwise stay on for the tests that follow.
        Settings::isDebugBuild = false;
    }
}

TEST(Title, ALinkThatIsMissingOrNotHttpOpensNothingAndLogsOneLine) {
    Story w;
    w.Load("FirstScene");
    FirstScene* title = w.Find<FirstScene>();
    ASSERT_EQ(title->links.size(), 0u);  // no settings installed in this test
    title->links = {"", "file:///etc/passwd"};
    // -1 and 2 lie outside the list of two, 0 is the empty link and 1 has another scheme. Each
    // must add exactly one log line.
    for (int i : {-1, 0, 1, 2}) {
        const size_t before = w.log.size();
        title->GoToURL(i);
        EXPECT_EQ(w.log.size(), before + 1) << i;
    }
}

// ---- intro

TEST(Intro, SkipTwiceStartsOneFadeAndTheFadeLeadsByTheTutorialFlag) {
    for (bool passed : {false, true}) {
        Story w;
        MyPlayerPrefs::SetValue(V::IsTutorialPassed, passed);
        w.Load("Intro");
        w.Run(1);
        ASSERT_TRUE(w.Click("BtnSkip"));
        w.Run(1);
        // One second of the two-second fade has passed. If this click began a new fade, two
        // seconds would remain instead of the one expected below.
        ASSERT_TRUE(w.Click("BtnSkip"));
        EXPECT_TRUE(w.Find<Intro>()->blacking());
        // Two seconds to black from the first skip, then the loader's few frames.
        EXPECT_NEAR(w.Until(passed ? "LevelSelect" : "Tutorial", 3), 1.0f, 6 * kFrame) << passed;
    }
}

TEST(Intro, TheMoleWaitsForTheMusicPositionNeverBelowZero) {
    // The wait is 6.85 minus the music position, but at least 0: 5.85 leaves 1 second, and 9
    // leaves none.
    for (auto [position, wait] : {std::pair{0.0f, 6.85f}, {5.85f, 1.0f}, {6.5f, 0.35f}, {6.85f, 0.0f}, {9.0f, 0.0f}})
        EXPECT_NEAR(Intro::MusicWait(position), wait, 1e-5f) << position;
}

// ---- outro

TEST(Outro, TheWholeRoutineReachesTheTitleInTheSumOfItsParts) {
    Story w;
    w.Load("Outro");
    Outro* outro = w.Find<Outro>();
    // The legs, the worm's greeting, look-up and hug, the mole's wait, the fade and the black.
    const float expected = outro->time1 + 1.2f + outro->time2 + 1.0f + 1.5f + Outro::kMoleWait + 2 + Outro::kHoldBlack;
    // A large frame; each hand-over from one step of the routine to the next may end a frame late.
    constexpr float kBig = 0.05f;
    // With frames of 0.05 s this allows a difference of 0.3 s over the whole routine.
    constexpr int kHandOvers = 6;
    // Load has already run one frame of the scene.
    float t = kFrame;
    bool skipShown = true;
    // The limit of 30 seconds ends the loop if the routine never reaches the next scene.
    while (w.SceneName() == "Outro" && t < 30) {
        w.engine->Frame(kBig);
        t += kBig;
        if (skipShown && !w.Active("BtnSkip")) {
            skipShown = false;
            // The 4 seconds are the fade and the black that follows, the same 4 that a skip takes
            // in the next test.
            EXPECT_NEAR(t, expected - 4 - Outro::kMoleWait, kHandOvers * kBig);  // with the mole's pop-up
        }
    }
    EXPECT_EQ(w.SceneName(), "FirstScene");
    EXPECT_NEAR(t, expected, kHandOvers * kBig);
}

TEST(Outro, ASkipHidesTheButtonAndASecondSkipDuringTheFadeIsIgnored) {
    Story w;
    w.Load("Outro");
    w.Run(1);
    ASSERT_TRUE(w.Click("BtnSkip"));
    EXPECT_FALSE(w.Active("BtnSkip"));
    w.Run(1);
    // Called directly, as the button is hidden by now and can't be clicked.
    w.Find<Outro>()->Skip();
    // A skip takes 4 seconds to the title, and one has passed. If the second skip had counted, 4
    // would remain.
    EXPECT_NEAR(w.Until("FirstScene", 5), 3.0f, 3 * kFrame);
}

// ---- tutorial zones

// A zone, an expected object whose collider sits on a child (as the worm's poses do) and a bullet.
struct Zones {
    // The first member, because the objects below are created by member initialisers, which run in
    // the order of declaration and need an engine.
    engine::Engine e;
    engine::GameObject* zone = engine::GameObject::Create("Zone");
    TutorialTrigger* trigger = zone->AddComponent<TutorialTrigger>();
    engine::GameObject* worm = Flyer("Worm");
    engine::GameObject* bullet = Flyer("Bullet");
    int fired = 0;

    explicit Zones(bool multiple) {
        Box(zone, 1);
        Box(engine::GameObject::Create("Pose", worm), 0.5f);
        Box(bullet, 0.3f);
        trigger->expectedObj = worm;
        trigger->multiple = multiple;
        trigger->onTrigger.AddListener([this] { ++fired; });
    }
    static void Box(engine::GameObject* o, float size) {
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->SetSize({size, size});
        box->SetTrigger(true);
    }
    static engine::GameObject* Flyer(const char* name) {
        auto* o = engine::GameObject::Create(name);
        // A kinematic body isn't moved by gravity or contacts, so it stays where Pass puts it.
        o->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
        o->transform().SetPosition({10, 0, 0});
        return o;
    }
    // Moves the object into the zone at 0 and back out to 10, with two frames at each place for
    // the physics to report the entry and the exit. A zone that may fire again needs the exit
    // before the next pass.
    void Pass(engine::GameObject* o) {
        for (float x : {0.0f, 10.0f}) {
            o->transform().SetPosition({x, 0, 0});
            e.Frame(kFrame);
            e.Frame(kFrame);
        }
    }
};

TEST(TutorialZones, AZoneFiresOnceUnlessMultipleAndABulletCrossingFirstDoesNotSpendIt) {
    for (bool multiple : {false, true}) {
        Zones z(multiple);
        // The bullet goes first: if it used up a zone that fires once, the worm's passes would
        // count 0 instead of 1.
        z.Pass(z.bullet);
        EXPECT_EQ(z.fired, 0);
        EXPECT_FALSE(z.trigger->triggered());
        z.Pass(z.worm);
        z.Pass(z.worm);
        EXPECT_EQ(z.fired, multiple ? 2 : 1);
        EXPECT_EQ(z.trigger->triggered(), !multiple);
    }
}

// ---- the tutorial scene

struct TutorialRun : Story {
    Tutorial* t = nullptr;
    Worm* worm() { return Find<Worm>(); }
    // Loads the scene and makes the first touch, which hides the start panel and gives the player
    // control. The tests need this before they can move the worm or call Begin.
    void Start() {
        Load("Tutorial");
        t = Find<Tutorial>();
        EXPECT_TRUE(Click("StartTouch"));
        Run(kFrame);
        EXPECT_FALSE(Active("StartTouch"));
        EXPECT_FALSE(worm()->disableControl);
    }
    // Frames until the first bullet freezes time.
    bool UntilPaused(float limit) {
        // The limit counts frames run, not game time, so the loop ends even though game time
        // stands still once paused.
        for (float s = 0; s < limit && !t->paused(); s += kFrame) engine->Frame(kFrame);
        return t->paused();
    }
};

TEST(TutorialScene, ADeathBeforeBeginRestartsAtTheStart) {
    TutorialRun w;
    w.Start();
    w.Space();
    EXPECT_FLOAT_EQ(w.worm()->transform().position().x, GameScene::kWormStartX + Settings::stepSize);
    w.worm()->Die();
    // A limit of 0 checks only the present scene: right after the death the tutorial is still
    // there, and the restart comes during the run below.
    EXPECT_GE(w.Until("Tutorial", 0), 0);
    w.Run(3.1f);
    EXPECT_FLOAT_EQ(w.worm()->transform().position().x, GameScene::kWormStartX);
    EXPECT_TRUE(w.Active("LblTapToGo"));
    EXPECT_TRUE(w.Active("BeginZone"));
}

TEST(TutorialScene, TheFrozenTapMovesTheWormOnceAndControlComesBackASecondLater) {
    TutorialRun w;
    w.Start();
    w.t->Begin();
    // Begin takes control away, yet the tap during the freeze still moves the worm, so that one
    // step doesn't go through normal control.
    EXPECT_TRUE(w.worm()->disableControl);
    ASSERT_TRUE(w.UntilPaused(8));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(w.Active("LblBend"));
    const float x = w.worm()->transform().position().x;
    w.Space();
    EXPECT_FLOAT_EQ(w.worm()->transform().position().x, x + Settings::stepSize);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(w.Active("LblBend"));
    w.Run(0.9f);
    // Just short of the second, control is still off and the crawl hint is hidden. The 0.1 s that
    // follows brings both.
    EXPECT_TRUE(w.worm()->disableControl);
    EXPECT_FALSE(w.Active("LblCrawl"));
    w.Run(0.1f);
    EXPECT_FALSE(w.worm()->disableControl);
    EXPECT_TRUE(w.Active("LblCrawl"));
    w.Space();
    EXPECT_FALSE(w.Active("LblCrawl"));
}

TEST(TutorialScene, ADeathAfterBeginRestartsAtTheMoleAndTheTimeScaleIsNeverLeftFrozen) {
    TutorialRun w;
    w.Start();
    w.t->Begin();
    EXPECT_EQ(w.LogCount("Begin"), 1);
    ASSERT_TRUE(w.UntilPaused(8));
    w.Load("LevelSelect");  // the scene goes while frozen
    EXPECT_EQ(engine::Time::timeScale(), 1);
    w.Load("Tutorial");
    // The old tutorial object went with its scene, so the pointer must be fetched again after each
    // load.
    w.t = w.Find<Tutorial>();
    EXPECT_FLOAT_EQ(w.worm()->transform().position().x, Tutorial::kSecondStepX);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(kFrame);
    EXPECT_FALSE(w.Active("LblTapToGo"));
    EXPECT_FALSE(w.Active("BeginZone"));
    EXPECT_EQ(w.t->mole->lastAnimationIndex(), 1);  // straight to the mole's shot
    w.worm()->Die();
    w.Run(3.1f);
    EXPECT_EQ(engine::Time::timeScale(), 1);  // the first bullet reached its zone after the death: no freeze
    EXPECT_FLOAT_EQ(w.worm()->transform().position().x, Tutorial::kSecondStepX);

    Tutorial::firstStepPassed = false;  // a new process on the same store starts at step one
    w.Load("Tutorial");
    EXPECT_FLOAT_EQ(w.worm()->transform().position().x, GameScene::kWormStartX);
}

TEST(TutorialScene, HideWhileIdleHidesAtOnceAndDuringAShotAtItsEndWithStones) {
    {
        // The inner block destroys the first world before the second is made, so the two never
        // exist side by side.
        TutorialRun w;
        w.Start();
        w.t->Hide();
        EXPECT_EQ(w.t->mole->lastAnimationIndex(), 2);
        EXPECT_FALSE(w.Active("Stones"));
    }
    TutorialRun w;
    w.Start();
    w.t->Begin();
    // Waits for the shot to begin, which animation index 1 marks, so that Hide below really falls
    // in the middle of it.
    for (float s = 0; s < 3 && w.t->mole->lastAnimationIndex() != 1; s += kFrame) w.engine->Frame(kFrame);
    ASSERT_EQ(w.t->mole->lastAnimationIndex(), 1);
    w.t->Hide();
    // The shot goes on after Hide. Index 2, the dive, and the stones come only when it has ended.
    EXPECT_EQ(w.t->mole->lastAnimationIndex(), 1);
    w.Run(0.9f);
    EXPECT_EQ(w.t->mole->lastAnimationIndex(), 2);
    EXPECT_TRUE(w.Active("Stones"));
}

TEST(TutorialScene, TheSleepyMoleDivesForGoodWhenTheWormComesNear) {
    TutorialRun w;
    w.Start();
    w.Run(1.5f);
    EXPECT_TRUE(w.Active("SleepyMole"));
    EXPECT_FALSE(w.Active("SleepyStones"));
    // The worm is set down 1.5 units before the mole instead of crawling there, which keeps the
    // test short.
    w.worm()->transform().SetPosition({TutorialScene::kSleepyMoleX - 1.5f, GameScene::kGroundTop, 0});
    w.Run(2.5f);  // the end of its present loop, then the dive
    EXPECT_TRUE(w.Active("SleepyStones"));
    EXPECT_EQ(w.Find<TutorialMole>(), nullptr);
}

TEST(TutorialScene, AFullPassStoresTheFlagAndLetsWormGoesToTheMap) {
    TutorialRun w;
    w.Start();
    // Called directly, without playing the steps before it. The flag must be stored at this point
    // already, before the button on the panel is clicked.
    w.t->Finish();
    EXPECT_TRUE(w.Active("CongratsPanel"));
    EXPECT_TRUE(w.worm()->disableControl);
    EXPECT_TRUE(MyPlayerPrefs::GetValue(V::IsTutorialPassed, false));
    ASSERT_TRUE(w.Click("BtnLetsWorm"));
    EXPECT_GE(w.Until("LevelSelect", 2), 0);
}

}  // namespace
