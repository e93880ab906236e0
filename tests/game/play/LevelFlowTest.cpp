// The level scene played through its real wiring: start rule, deaths and lives, finishes with best
// time, star and reward, the win menus, the way to the ending, boosters and their refund, signs.
#include <gtest/gtest.h>

#include "engine/anim/Armature.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Time.h"
#include "engine/platform/SettingsFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"
#include "game/audio/MusicPlayer.h"
#include "game/core/GameSettings.h"
#include "game/core/Shaker.h"
#include "game/meta/SettingsMenu.h"
#include "game/play/InGameMenu.h"
#include "game/play/PauseMenu.h"
#include "game/play/SecondsToTime.h"
#include "game/play/Tank.h"
#include "game/play/WinMenu.h"
#include "game/play/Worm.h"
#include "game/scenes/Scenes.h"
#include "tests/game/play/LevelWorld.h"

namespace {

using P = MyPlayerPrefs;

LevelData Plain(int starTime = 20, int reward = 10) { return LevelWorld::ShortLevel(4, starTime, reward, 0); }

int AnimationShown(LevelWorld&) {
    auto* menu = engine::GameObject::Find("WinMenu");
    return menu ? menu->GetComponent<WinMenu>()->anim->lastAnimationIndex() : -2;
}

// Taps with the mouse until `done` holds, one tap per 0.12 s.
template <class F>
void TapUntil(LevelWorld& w, F done, int maxTaps = 40) {
    for (int i = 0; i < maxTaps && !done(); ++i) {
        engine::Input::InjectMouseButton(0, true, {1500, 600});
        engine::Input::InjectMouseButton(0, false, {1500, 600});
        w.Run(0.12f);
    }
}

TEST(LevelStart, ATapWithTheMenuIsIgnoredOneAQuarterSecondLaterStartsPlay) {
    LevelWorld w({Plain()});
    GameController* gc = w.StartGame();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->startMenu->lblLevelNum->text(), "LEVEL 1");
    EXPECT_EQ(gc->startMenu->lblYourTime->text(), "00:00");  // never finished
    EXPECT_EQ(gc->startMenu->lblStarTime->text(), "00:20");
    EXPECT_EQ(gc->startMenu->lblLives->text(), "30");

    w.Run(0.1f);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    EXPECT_FALSE(gc->playing);
    EXPECT_TRUE(gc->worm->disableControl);

    w.Run(0.04f);  // 0.24 s after the menu started
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.04f);
    EXPECT_TRUE(gc->playing);
    EXPECT_FALSE(gc->worm->disableControl);
    EXPECT_FALSE(w.Active("StartTouch"));
    EXPECT_FALSE(w.Active("BlackPanel"));

    // The clock reads whole seconds of play.
    const engine::ui::Text* clock = gc->lblTimer.get();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->text(), "00:00");
    w.Run(1.2f);
    EXPECT_EQ(clock->text(), "00:01");
    w.Run(1);
    EXPECT_EQ(clock->text(), "00:02");
}

// The zone banner shows once per change of zone: held 1 s, faded out over the next second.
TEST(LevelStart, TheZoneBannerShowsOnlyWhenTheZoneChanges) {
    LevelWorld w({LevelWorld::ShortLevel(4, 20, 10, 0), LevelWorld::ShortLevel(4, 20, 10, 1)});
    auto alpha = [] { return engine::GameObject::Find("ImgZoneIcon")->GetComponent<engine::ui::Image>()->color.a; };

    w.StartGame();
    ASSERT_TRUE(w.Active("ZoneIcon"));  // nothing shown before
    EXPECT_EQ(P::GetValue(V::LastSelectedZone, -1), 0);
    w.Run(0.9f);
    EXPECT_FLOAT_EQ(alpha(), 1);
    w.Run(0.6f);
    ASSERT_TRUE(w.Active("ZoneIcon"));
    EXPECT_NEAR(alpha(), 0.5f, 0.1f);
    w.Run(0.6f);
    EXPECT_FALSE(w.Active("ZoneIcon"));

    w.StartGame();  // the same zone again
    EXPECT_FALSE(w.Active("ZoneIcon"));

    P::SetValue(V::CurrentLevel, 1);
    w.StartGame();
    ASSERT_TRUE(w.Active("ZoneIcon"));
    EXPECT_EQ(engine::GameObject::Find("LblZoneName")->GetComponent<engine::ui::Text>()->text(), "CANYON");
    EXPECT_EQ(P::GetValue(V::LastSelectedZone, -1), 1);
}

TEST(LevelPlay, WalkingIntoTheTestHazardCostsALifeAndReloadsTwoSecondsLater) {
    LevelWorld w({LevelWorld::ShortLevel(12, 20, 10, 0, {4})});
    GameController* gc = w.StartGame();
    w.Run(0.3f);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    TapUntil(w, [&] { return !w.Active("Worm"); });
    ASSERT_FALSE(w.Active("Worm"));
    EXPECT_EQ(P::GetValue(V::Lives, 0), 29);
    EXPECT_EQ(P::GetValue(V::NumDeath, 0, "0"), 1);
    EXPECT_EQ(P::GetValue(V::TotalDeath, 0), 1);
    EXPECT_TRUE(gc->playing);  // a death does not stop the clock

    w.Run(1.8f);
    EXPECT_EQ(GameController::instance, gc);
    w.Run(0.3f);
    EXPECT_EQ(w.SceneName(), "Game");
    ASSERT_NE(GameController::instance, nullptr);
    EXPECT_TRUE(w.Active("Worm"));
    EXPECT_FALSE(GameController::instance->playing);
    EXPECT_EQ(GameController::instance->startMenu->lblDeath->text(), "1");
}

TEST(LevelPlay, ReachingTheFlagRecordsTheRunAndShowsTheStarMenuOneSecondLater) {
    LevelWorld w({Plain(), Plain()});
    GameController* gc = w.StartGame();
    w.Run(0.3f);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    TapUntil(w, [&] { return !gc->playing && gc->time > 0; });
    ASSERT_FALSE(gc->playing);
    EXPECT_EQ(w.LogCount("Flag up"), 1);
    EXPECT_TRUE(gc->worm->immortal);
    EXPECT_EQ(P::GetValue(V::BestTime, -1, "0"), static_cast<int>(gc->time));
    EXPECT_TRUE(P::GetValue(V::IsLevelOpened, false, "1"));
    EXPECT_TRUE(P::GetValue(V::IsLevelPassed, false, "0"));
    EXPECT_TRUE(P::GetValue(V::IsLevelWStar, false, "0"));
    EXPECT_EQ(P::GetValue(V::Balance, 0), 10);
    EXPECT_FALSE(w.Active("WinMenu"));
    w.Run(1.0f);
    ASSERT_TRUE(w.Active("WinMenu"));
    EXPECT_EQ(AnimationShown(w), 0);
    EXPECT_TRUE(w.Active("BtnNext"));
    EXPECT_FALSE(w.Active("BtnLastNext"));
}

// The finish bookkeeping for a finish at `time` with a best time stored before.
TEST(LevelFinish, BestTimeStarAndRewardRows) {
    struct Row {
        int prevBest;  // -1: never finished
        float time;
        int starTime;
        int bestAfter, balanceAfter, animation;  // animation 0: new star, 1: plain
    };
    const Row rows[] = {
        {-1, 9.9f, 20, 9, 10, 0},   // first finish within the star time
        {12, 9.9f, 20, 9, 0, 1},    // faster, but the star was already earned
        {30, 9.9f, 20, 9, 10, 0},   // the best so far missed the star: a new star
        {10, 9.9f, 5, 9, 0, 1},     // 9.9 against 10 stores 9
        {10, 10.5f, 5, 10, 0, 1},   // 10.5 against 10 stores nothing
        {-1, 20.9f, 20, 20, 10, 0}, // the star time counts whole seconds
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "best " << r.prevBest << " time " << r.time << " star " << r.starTime);
        LevelWorld w({Plain(r.starTime, 10), Plain()});
        if (r.prevBest >= 0) P::SetValue(V::BestTime, r.prevBest, "0");
        GameController* gc = w.StartGame();
        w.Run(0.3f);
        w.Click("StartTouch");
        w.Run(0.1f);
        gc->time = r.time;
        gc->Finish();
        EXPECT_EQ(P::GetValue(V::BestTime, -1, "0"), r.bestAfter);
        EXPECT_EQ(P::GetValue(V::Balance, 0), r.balanceAfter);
        w.Run(1.02f);
        ASSERT_TRUE(w.Active("WinMenu"));
        EXPECT_EQ(AnimationShown(w), r.animation);
        EXPECT_EQ(engine::GameObject::Find("LblWinYourTime")->GetComponent<engine::ui::Text>()->text(),
                  SecondsToTime::Convert(static_cast<int>(r.time)));
    }
}

// Each step of progress is one transaction, so a kill between its writes cannot keep half of it
// (the best time and unlock without the reward, a life lost without the death counted).
TEST(LevelFinish, AFinishAndADeathAreOneCommitEach) {
    LevelWorld w({Plain(20, 10), Plain()});
    GameController* gc = w.StartGame();
    w.Run(0.3f);
    w.Click("StartTouch");
    w.Run(0.1f);
    engine::PlayerPrefs& store = engine::PlayerPrefs::Instance();
    int before = store.Commits();
    gc->OnWormDeath();
    EXPECT_EQ(store.Commits() - before, 1);
    gc->time = 9.9f;
    before = store.Commits();
    gc->Finish();
    EXPECT_EQ(store.Commits() - before, 1);
    EXPECT_EQ(P::GetValue(V::Balance, 0), 10);
    EXPECT_TRUE(P::GetValue(V::IsLevelOpened, false, "1"));
}

TEST(LevelFinish, TheLastLevelLeadsOnlyToTheEnding) {
    LevelWorld w({Plain(), Plain()});
    P::SetValue(V::CurrentLevel, 1);
    GameController* gc = w.StartGame();
    EXPECT_EQ(gc->currentLevel, 1);
    EXPECT_EQ(P::GetValue(V::PrevLevel, 0), 1);
    w.Run(0.3f);
    w.Click("StartTouch");
    w.Run(0.1f);
    gc->Finish();
    w.Run(1.02f);
    EXPECT_TRUE(w.Active("BtnLastNext"));
    for (const char* hidden : {"BtnRestart", "BtnMenu", "BtnNext"}) EXPECT_FALSE(w.Active(hidden)) << hidden;
    EXPECT_TRUE(P::GetValue(V::IsLevelOpened, false, "2"));  // also past the last level
    ASSERT_TRUE(w.Click("BtnLastNext"));
    EXPECT_TRUE(P::GetValue(V::IsOutroAvaliable, false));
    w.Run(LevelWorld::kFrame);
    EXPECT_EQ(w.SceneName(), "Outro");
}

TEST(LevelFinish, NextLevelStoresTheNextIndexAndStartsIt) {
    LevelWorld w({Plain(), Plain(30)});
    GameController* gc = w.StartGame();
    w.Run(0.3f);
    w.Click("StartTouch");
    w.Run(0.1f);
    gc->Finish();
    w.Run(1.02f);
    ASSERT_TRUE(w.Click("BtnNext"));
    EXPECT_EQ(P::GetValue(V::CurrentLevel, 0), 1);
    w.Run(LevelWorld::kFrame);
    ASSERT_NE(GameController::instance, nullptr);
    EXPECT_EQ(GameController::instance->currentLevel, 1);
    EXPECT_EQ(GameController::instance->startMenu->lblStarTime->text(), "00:30");
}

TEST(LevelDeath, WithoutLivesTheMapOpensInsteadOfTheLevel) {
    for (int lives : {1, 0}) {
        SCOPED_TRACE(lives);
        LevelWorld w({Plain()});
        P::SetValue(V::Lives, lives);
        GameController* gc = w.StartGame();
        w.Run(0.3f);
        w.Click("StartTouch");
        w.Run(0.1f);
        gc->worm->Die();
        EXPECT_EQ(P::GetValue(V::Lives, -1), 0);
        w.Run(2.0f);
        w.Run(0.2f);  // the loader's background load
        EXPECT_EQ(w.SceneName(), "LevelSelect");
    }
}

TEST(LevelBoosters, BoughtInTheStartMenuTheyStayRefundableUntilPlayStarts) {
    LevelWorld w({Plain()});
    P::SetValue(V::Balance, 170);
    GameController* gc = w.StartGame();
    EXPECT_EQ(gc->lblBalance->text(), "170");

    ASSERT_TRUE(w.Click("BtnShield"));
    EXPECT_TRUE(gc->worm->withShield);
    EXPECT_FALSE(w.Active("BtnShield"));
    gc->Shield();  // already shielded: refused
    EXPECT_EQ(P::GetValue(V::Balance, 0), 120);
    EXPECT_EQ(P::GetValue(V::ReturnMoney, 0), 50);

    ASSERT_TRUE(w.Click("BtnTank"));
    EXPECT_EQ(P::GetValue(V::Balance, 0), 20);
    EXPECT_EQ(P::GetValue(V::ReturnMoney, 0), 150);
    EXPECT_TRUE(gc->tank->gameObject()->activeSelf());
    EXPECT_EQ(gc->lblBalance->text(), "20");

    // Left before play: the map pays the price back.
    gc->MainMenu();
    w.Run(0.2f);
    EXPECT_EQ(w.SceneName(), "LevelSelect");
    EXPECT_EQ(P::GetValue(V::ReturnMoney, -1), 0);
    EXPECT_EQ(P::GetValue(V::Balance, 0), 170);

    // Once play starts the boosters are spent.
    P::SetValue(V::Balance, 60);
    gc = w.StartGame();
    ASSERT_TRUE(w.Click("BtnShield"));
    ASSERT_TRUE(w.Click("BtnTank"));  // 10 coins left: refused, with a shake
    EXPECT_TRUE(w.Active("BtnTank"));
    ASSERT_NE(engine::GameObject::Find("BtnTank")->GetComponent<Shaker>(), nullptr);
    EXPECT_TRUE(engine::GameObject::Find("BtnTank")->GetComponent<Shaker>()->shaking());
    EXPECT_EQ(P::GetValue(V::Balance, 0), 10);
    EXPECT_EQ(P::GetValue(V::ReturnMoney, 0), 50);
    w.Run(0.3f);
    w.Click("StartTouch");
    w.Run(0.04f);
    EXPECT_EQ(P::GetValue(V::ReturnMoney, -1), 0);
}

// The buttons slide out with the start menu; a purchase in that window would be refunded by the
// next map visit although play has started.
TEST(LevelBoosters, SlidingOutTheButtonsTakeNoPurchase) {
    for (bool beforeLetsWorm : {true, false}) {
        SCOPED_TRACE(beforeLetsWorm ? "in the same frame as the start" : "while the panels slide");
        LevelWorld w({Plain()});
        P::SetValue(V::Balance, 200);
        GameController* gc = w.StartGame();
        w.Run(0.3f);
        ASSERT_TRUE(w.Click("StartTouch"));
        if (!beforeLetsWorm) w.Run(0.04f);
        w.Click("BtnShield");
        w.Click("BtnTank");
        w.Run(0.1f);
        EXPECT_FALSE(gc->worm->withShield);
        EXPECT_FALSE(gc->tank->gameObject()->activeSelf());
        EXPECT_EQ(P::GetValue(V::Balance, 0), 200);
        EXPECT_EQ(P::GetValue(V::ReturnMoney, -1), 0);
    }
}

// The pause saves and restores the time scale and the audio pause, as a phone pauses an app; the
// window losing the focus pauses too, and neither the start menu nor a death can be paused.
TEST(LevelPause, PausingKeepsTimeScaleAndAudioPauseAndLeavingSpendsNoLife) {
    LevelWorld w({Plain()});
    P::SetValue(V::Balance, 100);
    P::SetValue(V::Lives, 7);
    GameController* gc = w.StartGame();
    auto* pause = engine::FindObjectOfType<PauseMenu>();
    ASSERT_NE(pause, nullptr);
    engine::Input::InjectKey("escape", true);  // in the start menu: back to the map, not a pause
    engine::Input::InjectKey("escape", false);
    w.Run(LevelWorld::kFrame);
    EXPECT_FALSE(pause->paused());
    w.Run(0.2f);
    EXPECT_EQ(w.SceneName(), "LevelSelect");

    gc = w.StartGame();
    pause = engine::FindObjectOfType<PauseMenu>();
    w.Run(0.3f);
    ASSERT_TRUE(w.Click("BtnShield"));
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    engine::Time::SetTimeScale(0.5f);  // slow motion held
    engine::Input::InjectFocusLost();
    w.Run(LevelWorld::kFrame);
    ASSERT_TRUE(pause->paused());
    EXPECT_TRUE(w.Active("PausePanel"));
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(engine::AudioListener::pause());
    const float clock = gc->time;
    w.Run(0.5f);
    EXPECT_EQ(gc->time, clock);
    ASSERT_TRUE(w.Click("BtnResume"));
    EXPECT_FALSE(w.Active("PausePanel"));
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_FALSE(gc->worm->disableControl);
    engine::Time::SetTimeScale(1);

    ASSERT_TRUE(w.Click("BtnPause"));
    ASSERT_TRUE(w.Click("BtnPauseRestart"));
    w.Run(0.1f);
    EXPECT_EQ(w.SceneName(), "Game");
    EXPECT_EQ(P::GetValue(V::Lives, 0), 7);
    EXPECT_EQ(P::GetValue(V::NumDeath, 0, "0"), 0);
    EXPECT_EQ(P::GetValue(V::TotalDeath, 0), 0);
    EXPECT_EQ(P::GetValue(V::Balance, 0), 100);  // the shield bought for the attempt
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // A dead worm's level cannot be paused.
    gc = w.StartGame();
    pause = engine::FindObjectOfType<PauseMenu>();
    w.Run(0.3f);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    gc->OnWormDeath();
    pause->Pause();
    EXPECT_FALSE(pause->paused());
}

// The settings menu over the map: the step key is bound to the next key pressed and kept in the
// settings file; Esc cancels a binding, then closes the menu; music goes through its switch.
TEST(SettingsMenuFlow, TheStepKeyIsReboundAndStoredAndMusicSwitches) {
    LevelWorld w({Plain()});
    engine::SettingsFile settings(w.tmp / "settings.ini", GameSettings::Defaults());
    GameSettings::Install(&settings);
    P::SetValue(V::IsMapShowed, true);
    engine::SceneManager::LoadScene("LevelSelect");
    w.Run(0.1f);
    ASSERT_TRUE(w.Click("BtnSettings"));
    w.Run(LevelWorld::kFrame);
    ASSERT_TRUE(w.Active("SettingsPanel"));
    auto* menu = engine::FindObjectOfType<SettingsMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->lblStepKey->text(), "STEP KEY: SPACE, UP");
    EXPECT_EQ(menu->lblMusic->text(), "MUSIC: ON");
    ASSERT_TRUE(w.Click("BtnMusic"));
    EXPECT_EQ(menu->lblMusic->text(), "MUSIC: OFF");
    EXPECT_FALSE(MusicPlayer::Instance()->isOn);
    ASSERT_TRUE(w.Click("BtnMusic"));

    auto press = [&](const char* key) {
        engine::Input::InjectKey(key, true);
        engine::Input::InjectKey(key, false);
        w.Run(3 * LevelWorld::kFrame);
    };
    ASSERT_TRUE(w.Click("BtnStepKey"));
    EXPECT_EQ(menu->lblStepKey->text(), "PRESS A KEY");
    press("escape");  // cancels the binding only
    EXPECT_TRUE(w.Active("SettingsPanel"));
    EXPECT_EQ(menu->lblStepKey->text(), "STEP KEY: SPACE, UP");
    ASSERT_TRUE(w.Click("BtnStepKey"));
    press("w");
    EXPECT_EQ(menu->lblStepKey->text(), "STEP KEY: W");
    EXPECT_EQ(engine::Input::stepKeys(), std::vector<std::string>{"w"});
    EXPECT_EQ(engine::SettingsFile(w.tmp / "settings.ini", GameSettings::Defaults()).Get(GameSettings::stepKeys), "w");
    press("escape");
    EXPECT_FALSE(w.Active("SettingsPanel"));

    engine::Input::SetStepKeys({});
    GameSettings::Install(nullptr);
}

TEST(LevelSigns, PastTheLastSignNothingIsShownOrHiddenButTheCounterStillBalances) {
    LevelWorld w({Plain()});
    GameController* gc = w.StartGame();
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 3; ++i) s += w.Active("StoneSign" + std::to_string(i)) ? '1' : '0';
        return s;
    };
    for (int i = 0; i < 4; ++i) gc->ShowSign();
    EXPECT_EQ(gc->signRequests, 4);
    EXPECT_EQ(shown(), "111");
    gc->HideSign();  // index 3 has no sign
    EXPECT_EQ(gc->signRequests, 3);
    EXPECT_EQ(shown(), "111");
    gc->HideSign();
    EXPECT_EQ(shown(), "110");
    EXPECT_EQ(w.LogCount("Show sign 3"), 1);
    EXPECT_EQ(w.LogCount("Hide sign 4"), 1);
}

TEST(LevelSigns, AHideBeforeItsShowGoesBelowZeroAndShowsNothing) {
    LevelWorld v({Plain()});
    GameController* gc = v.StartGame();
    gc->HideSign();  // the rock's worm got past before it rolled
    EXPECT_EQ(gc->signRequests, -1);
    gc->ShowSign();
    EXPECT_EQ(gc->signRequests, 0);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(v.Active("StoneSign" + std::to_string(i)));
    EXPECT_EQ(v.LogCount("Show sign -1"), 1);
}

}  // namespace

namespace {

// A cell naming a missing template would stop obstacle placement there, leaving the flag and the
// camera limit where they were: the level scene refuses the list, naming the cell and the template.
TEST(LevelList, ALevelNamingAMissingTemplateIsRefused) {
    LevelData broken = LevelWorld::ShortLevel(4, 20, 10, 0, {2});
    broken.cells.front().prefab = "Obstacles/Nowhere";
    LevelWorld w({Plain(), broken});
    GameController* gc = w.StartGame();
    ASSERT_NE(gc, nullptr);
    EXPECT_TRUE(gc->levels.empty());
    const std::string expected = "level01.json: cells[0].prefab: no obstacle template named \"Obstacles/Nowhere\"";
    bool named = false;
    for (const std::string& line : w.log) named |= line.find(expected) != std::string::npos;
    EXPECT_TRUE(named) << "no error naming the cell and the template";
}

TEST(LevelList, TheShippedListLoadsAndBadListsLoadNothing) {
    GameScene::LevelList shipped = GameScene::LoadLevels(std::filesystem::path(INCHWORM_SOURCE_DIR) / "assets" / "levels");
    EXPECT_EQ(shipped.error, "");
    ASSERT_FALSE(shipped.levels.empty());

    TempFolder tmp;
    ASSERT_FALSE(LevelFile::Save(LevelWorld::ShortLevel(4, 20, 10, 0), tmp / "level00.json"));
    const std::pair<const char*, const char*> rows[] = {
        {R"({"version": 1, "levels": ["level00.json"]})", ""},
        {R"({"version": 1, "levels": ["level01.json"]})", "levels[0]: expected \"level00.json\""},
        {R"({"version": 1, "levels": ["level00.json", "level01.json"]})", "level01.json"},
        {R"({"version": 2, "levels": []})", "version: expected 1"},
        {R"({"version": 1, "levels": [], "extra": 0})", "extra: unknown field"},
        {R"({"version": 1, "levels": )", "expected a JSON object"},
    };
    for (auto [text, error] : rows) {
        std::ofstream(tmp / "levels.json") << text;
        GameScene::LevelList list = GameScene::LoadLevels(tmp.path());
        if (*error == 0) {
            EXPECT_EQ(list.error, "") << text;
            EXPECT_EQ(list.levels.size(), 1u) << text;
        } else {
            EXPECT_NE(list.error.find(error), std::string::npos) << text << " gave " << list.error;
            EXPECT_TRUE(list.levels.empty()) << text;
        }
    }
}

// The list is read at every build of a level scene and parsed files are reused: a file rewritten
// in place (same size, within the file clock's tick) must still be read anew, and a level that
// the game changes (the designer's new seed) must not change what the next read gives.
TEST(LevelList, ReadsAgainGiveTheFilesAsTheyAreNow) {
    TempFolder tmp;
    std::ofstream(tmp / "levels.json") << R"({"version": 1, "levels": ["level00.json"]})";
    ASSERT_FALSE(LevelFile::Save(LevelWorld::ShortLevel(4, 20, 10, 0), tmp / "level00.json"));
    GameScene::LevelList first = GameScene::LoadLevels(tmp.path());
    ASSERT_EQ(first.levels.size(), 1u) << first.error;
    EXPECT_EQ(first.levels[0]->starTime, 20);
    first.levels[0]->seed = 4321;
    first.levels[0]->cells.clear();

    GameScene::LevelList again = GameScene::LoadLevels(tmp.path());
    ASSERT_EQ(again.levels.size(), 1u);
    EXPECT_EQ(*again.levels[0], LevelWorld::ShortLevel(4, 20, 10, 0));

    ASSERT_FALSE(LevelFile::Save(LevelWorld::ShortLevel(4, 30, 10, 0), tmp / "level00.json"));
    GameScene::LevelList changed = GameScene::LoadLevels(tmp.path());
    ASSERT_EQ(changed.levels.size(), 1u);
    EXPECT_EQ(changed.levels[0]->starTime, 30);

    std::ofstream(tmp / "level00.json") << "{";
    GameScene::LevelList broken = GameScene::LoadLevels(tmp.path());
    EXPECT_TRUE(broken.levels.empty());
    EXPECT_NE(broken.error.find("level00.json"), std::string::npos) << broken.error;
}

}  // namespace

namespace {

TEST(SceneRegistry, TheBuildOrderIsWrittenOnceAndBootGoesToTheTitle) {
    LevelWorld w({LevelWorld::ShortLevel(4, 20, 10, 0)});
    const std::vector<std::string> order = {"Boot", "MultiplayerMenu", "FirstScene", "Intro", "Tutorial", "LevelSelect",
                                            "Game", "Outro", "MultiplayerLevel", "Leaderboard", "LevelEditor"};
    EXPECT_EQ(ShippedSceneNames(), order);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(engine::SceneManager::NameOf(static_cast<int>(i)), order[i]);
    EXPECT_EQ(engine::SceneManager::NameOf(static_cast<int>(order.size())), "Sandbox");
    engine::SceneManager::LoadScene("Boot");
    w.Run(5.1f);
    EXPECT_EQ(w.SceneName(), "FirstScene");
    engine::SceneManager::LoadScene("Sandbox");
    w.Run(0.1f);
    EXPECT_EQ(w.SceneName(), "Sandbox");
    EXPECT_TRUE(w.Active("Worm"));
    ASSERT_TRUE(w.Click("BtnTank"));
    EXPECT_FALSE(w.Active("Worm"));  // riding
}

}  // namespace
