// The race scene as built by the registry, headless and seeded: the walk-in, deaths, place,
// finishes and their rewards, the menu, the rematch, the flag's one report per worm, and the bot's
// set-up whatever order its components are created in.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/SettingsFile.h"
#include "engine/render/SpriteSource.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameSettings.h"
#include "game/core/Settings.h"
#include "game/level/ObstacleSpawner.h"
#include "game/obstacles/Obstacle.h"
#include "game/play/CountDown.h"
#include "game/play/Flag.h"
#include "game/play/Worm.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/MultiplayerMenu.h"
#include "game/race/WormBot.h"
#include "game/scenes/StartOrder.h"
#include "tests/game/level/TestSprites.h"
#include "tests/game/play/LevelWorld.h"

// Runs the race scene in simulated time and checks what a player would see: worm positions, label
// texts, lives and balance. A typical test calls StartRace, which loads the scene and fetches the
// race, the player and the bot, then Race, which runs frames through the walk-in and the
// countdown; from there it places worms, reports finishes or clicks buttons. Names, scores, lives
// and balance are read back from the stored preferences. The last test builds its own small scenes
// instead and reads the bot's maxStupidity through the struct declared here.
struct WormBotAccess {
    static float MaxStupidity(const WormBot& b) { return b.maxStupidity; }
};

namespace {

// race, player and bot are set by StartRace and are valid while that scene is loaded; after a
// rematch or a change of scene they must not be followed. GameSettings is given a plain pointer to
// settings, so TearDown has to uninstall it before the member is destroyed.
class RaceLevelTest : public testing::Test {
protected:
    void SetUp() override {
        for (std::string n : {"ground_meadow", "grass_meadow_0", "grass_meadow_1", "grass_meadow_2", "hills_meadow", "trees_meadow"})
            AddTestSprite(n, 100, 50, 0.5f, 0, 100);
        AddTestSprite("sky_meadow", 100, 50, 50, 25, 100);  // pivot in pixels: the centre
        settings = std::make_unique<engine::SettingsFile>(w.tmp / "settings.ini", GameSettings::Defaults());
        // Nothing listens there: the rematch makes its opponent up at once.
        settings->Override(GameSettings::leaderboardUrl, "http://127.0.0.1:1");
        GameSettings::Install(settings.get());
    }
    void TearDown() override {
        GameSettings::Install(nullptr);
        engine::SpriteSource::Main().Clear();
    }

    // Loads the race with the engine's generator seeded, and runs its first frame.
    MultiplayerLevel* StartRace(int seed = 3) {
        // Seeded before the load, so that draws made while the scene is built are repeatable too.
        engine::Random::InitState(seed);
        engine::SceneManager::LoadScene("MultiplayerLevel");
        w.Run(LevelWorld::kFrame);
        // The lookup comes after the first frame. If no race is found, null goes back to the
        // caller's ASSERT_TRUE, and player and bot stay as they were.
        race = engine::FindObjectOfType<MultiplayerLevel>();
        if (race) {
            player = race->player.get();
            bot = race->bots.front().get();
        }
        return race;
    }
    // Runs until the countdown shows (the walk-in is over), at most 10 s.
    bool WalkIn() {
        // 500 frames for the 10 s make one frame 0.02 s, so the 300 frames in Race are 6 s.
        for (int i = 0; i < 500; ++i) {
            if (race->countDown->gameObject()->activeSelf()) return true;
            w.Run(LevelWorld::kFrame);
        }
        return false;
    }
    bool Race() {
        // WalkIn returns at once if the countdown is already showing, so a test may call it first
        // and Race afterwards.
        if (!WalkIn()) return false;
        for (int i = 0; i < 300 && !race->started(); ++i) w.Run(LevelWorld::kFrame);
        return race->started();
    }
    static float X(const Worm* worm) { return worm->transform().position().x; }
    static void PlaceX(Worm* worm, float x) {
        engine::Vector3 p = worm->transform().position();
        p.x = x;
        worm->transform().SetPosition(p);
    }
    // Labels of the menu are looked up while it is hidden too.
    static std::string Text(const char* name) {
        for (engine::ui::Text* t : engine::FindObjectsOfType<engine::ui::Text>(true))
            if (t->gameObject()->name == name) return t->text();
        return "(none)";
    }
    // The object itself is shown (its menu may be hidden).
    static bool Shown(const char* name) {
        for (engine::ui::RectTransform* r : engine::FindObjectsOfType<engine::ui::RectTransform>(true))
            if (r->gameObject()->name == name) return r->gameObject()->activeSelf();
        return false;
    }
    int Balance() const { return MyPlayerPrefs::GetValue(V::Balance, 0); }

    LevelWorld w{{LevelWorld::ShortLevel(4, 20, 10, 0)}};
    std::unique_ptr<engine::SettingsFile> settings;
    MultiplayerLevel* race = nullptr;
    Worm* player = nullptr;
    WormBot* bot = nullptr;
};

TEST_F(RaceLevelTest, TheWalkInPutsBothWormsOnTheStartLineAndThenCountsDown) {
    ASSERT_TRUE(StartRace());
    // Entering the race takes one life at once, before the walk-in has ended.
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Lives, 0), Settings::maxLives - 1);
    EXPECT_FALSE(race->countDown->gameObject()->activeSelf());
    EXPECT_EQ(Text("LblEnemyName"), "Master");
    EXPECT_EQ(Text("LblPlayerName"), "Player");
    // Settings::coolDown is shared state; its value is kept here to prove that the walk-in leaves
    // it unchanged.
    const float coolDown = Settings::coolDown;
    ASSERT_TRUE(WalkIn());
    EXPECT_EQ(X(player), 1.25f);
    EXPECT_EQ(X(bot->worm.get()), 1.25f);
    EXPECT_EQ(Settings::coolDown, coolDown);
    EXPECT_TRUE(player->disableControl);
    EXPECT_FALSE(bot->active);
    ASSERT_TRUE(Race());
    EXPECT_FALSE(player->disableControl);
    EXPECT_TRUE(bot->active);
    for (Obstacle* o : engine::FindObjectsOfType<Obstacle>()) EXPECT_TRUE(o->isReadyToGo()) << o->gameObject()->name;
}

TEST_F(RaceLevelTest, ADeadWormGoesFiveBackButNeverBehindTheStartLine) {
    ASSERT_TRUE(StartRace());
    ASSERT_TRUE(Race());
    struct Case {
        float x;
        bool bent;
        float expected;
    };
    // Five back, but not below the start line, which is 1.25 for a straight worm and 1.5 for a
    // bent one: 3 - 5 = -2 becomes 1.25 or 1.5, 10 - 5 is 5, and 6.25 - 5 lands exactly on 1.25.
    // These numbers are exact as floats, so EXPECT_EQ can compare them.
    for (const Case c : {Case{3, false, 1.25f}, Case{3, true, 1.5f}, Case{10, false, 5}, Case{6.25f, false, 1.25f}}) {
        for (Worm* worm : {player, bot->worm.get()}) {
            PlaceX(worm, c.x);
            worm->isBent = c.bent;
            // Cleared first, so that the true found after Die comes from this death and not from
            // an earlier one.
            worm->immortal = false;
            worm->Die();
            EXPECT_EQ(X(worm), c.expected) << c.x << (c.bent ? " bent" : " straight");
            EXPECT_TRUE(worm->gameObject()->activeSelf());
            EXPECT_TRUE(worm->immortal) << "blinking";
            w.Run(2.1f);
        }
    }
    EXPECT_EQ(Text("LblDeath"), "4");
    EXPECT_EQ(Text("LblDeathEnemy"), "4");
}

TEST_F(RaceLevelTest, PlaceIsTwoOnlyBehindTheOpponentAndAPauseKeepsTheRaceGoing) {
    ASSERT_TRUE(StartRace());
    ASSERT_TRUE(Race());
    struct Case {
        float mine, theirs;
        const char* place;
    };
    // A tie counts as first place: at 5 and 5 the label shows 1, while a quarter unit behind is
    // enough for 2.
    for (const Case c : {Case{5, 5, "1"}, Case{4.75f, 5, "2"}, Case{6, 5, "1"}}) {
        // The bot is switched off so that it does not move in the frame between placing the worms
        // and reading the label.
        bot->active = false;
        PlaceX(player, c.mine);
        PlaceX(bot->worm.get(), c.theirs);
        w.Run(LevelWorld::kFrame);
        EXPECT_EQ(Text("LblPlace"), c.place) << c.mine << " " << c.theirs;
    }
    bot->active = true;
    ASSERT_TRUE(w.Click("BtnPause"));
    EXPECT_TRUE(Shown("RaceMenu"));
    EXPECT_EQ(Text("LblCongrats"), "Pause");
    EXPECT_FALSE(Shown("LblPrize"));
    const float before = X(bot->worm.get());
    const float time = race->raceTime();
    w.Run(2);
    // Movement either way counts, not just forward, because a death takes the opponent back.
    EXPECT_NE(X(bot->worm.get()), before) << "the opponent stands still under the pause menu";
    EXPECT_GT(race->raceTime(), time + 1.9f);
    ASSERT_TRUE(w.Click("BtnClose"));
    EXPECT_FALSE(Shown("RaceMenu"));
    EXPECT_EQ(w.SceneName(), "MultiplayerLevel");
}

TEST_F(RaceLevelTest, FirstAtTheFlagWinsTheRewardAndADoubledVideoPaysOnce) {
    ASSERT_TRUE(StartRace());
    int shows = 0;
    bool answer = false;
    race->isAdReady = [] { return true; };  // a stand-in video, always ready
    // Calls done within the call, with the answer the test has set, so the result of a click can
    // be checked on the next line.
    race->showAd = [&](std::function<void(bool)> done) {
        ++shows;
        done(answer);
    };
    ASSERT_TRUE(Race());
    const int start = Balance();
    // Reports the finish directly; the worm need not reach the flag. The reward is paid in this
    // call, while the menu is checked after 3.1 s.
    race->WormFinished(player);
    EXPECT_TRUE(race->isFinished());
    EXPECT_FALSE(Shown("BtnPause"));
    EXPECT_EQ(Balance(), start + 20);
    EXPECT_EQ(Text("LblCongrats"), "You win!");
    EXPECT_EQ(Text("LblPrize"), "+20");
    EXPECT_TRUE(Shown("BtnX2"));
    EXPECT_FALSE(Shown("LblNextTimeLucky"));
    w.Run(3.1f);
    EXPECT_TRUE(Shown("RaceMenu"));
    EXPECT_FALSE(player->isBent);
    EXPECT_TRUE(player->disableControl);

    ASSERT_TRUE(w.Click("BtnX2"));  // the video was not watched to the end
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(Balance(), start + 20);
    EXPECT_TRUE(Shown("LblPrize"));
    answer = true;
    ASSERT_TRUE(w.Click("BtnX2"));
    // 20 for the win and 20 more for the video.
    EXPECT_EQ(Balance(), start + 40);
    EXPECT_FALSE(Shown("LblPrize"));
    EXPECT_EQ(Text("LblPrize2"), "+40");
    EXPECT_FALSE(Shown("BtnX2"));
    // The button is hidden by now, so X2 is called directly: the refusal to pay again must sit in
    // X2 itself.
    race->X2();
    EXPECT_EQ(Balance(), start + 40);

    ASSERT_TRUE(w.Click("BtnClose"));  // closing a finished race leaves it
    w.Run(LevelWorld::kFrame);
    EXPECT_EQ(w.SceneName(), "MultiplayerMenu");
}

TEST_F(RaceLevelTest, SecondAtTheFlagLosesWithoutRewardOrVideo) {
    ASSERT_TRUE(StartRace());
    bool asked = false;
    // The assignment yields true, so a video is on offer and the missing BtnX2 follows from the
    // defeat.
    race->isAdReady = [&] { return asked = true; };
    ASSERT_TRUE(Race());
    const int start = Balance();
    race->WormFinished(bot->worm.get());
    EXPECT_FALSE(bot->enabled());
    EXPECT_FALSE(race->isFinished());
    race->WormFinished(player);
    EXPECT_EQ(Text("LblCongrats"), "You lose!");
    EXPECT_TRUE(Shown("LblNextTimeLucky"));
    EXPECT_FALSE(Shown("LblPrize"));
    EXPECT_FALSE(Shown("BtnX2"));
    EXPECT_EQ(Balance(), start);
    EXPECT_FALSE(race->won());
}

TEST_F(RaceLevelTest, TheFlagReportsEachWormOnceThoughEveryTapIsAnExitAndAnEnter) {
    ASSERT_TRUE(StartRace());
    ASSERT_TRUE(Race());
    Flag* flag = engine::FindObjectOfType<Flag>();
    std::vector<Worm*> reports;
    flag->onFinish2.AddListener([&](Worm* worm) { reports.push_back(worm); });
    // The worm has a bent and an unbent collider, so the player enters the flag six times here and
    // must be reported once.
    for (int i = 0; i < 3; ++i) {
        flag->OnTriggerEnter2D(player->unbentCollider->GetComponent<engine::Collider2D>());
        flag->OnTriggerEnter2D(player->bentCollider->GetComponent<engine::Collider2D>());
    }
    flag->OnTriggerEnter2D(bot->worm->unbentCollider->GetComponent<engine::Collider2D>());
    EXPECT_EQ(reports, (std::vector<Worm*>{player, bot->worm.get()}));
    EXPECT_TRUE(race->won()) << "the winner must not be counted twice";
}

TEST_F(RaceLevelTest, NoLivesLeftGoesToTheMapAndTakesNone) {
    // Set before the load, because the race takes its life on starting. The -1 default below tells
    // a stored 0 from a missing value.
    MyPlayerPrefs::SetValue(V::Lives, 0);
    ASSERT_TRUE(StartRace());
    w.Run(1);
    EXPECT_EQ(w.SceneName(), "LevelSelect");
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Lives, -1), 0);
}

TEST_F(RaceLevelTest, TheRematchStoresItsOpponentAndBuildsANewRace) {
    ASSERT_TRUE(StartRace());
    ASSERT_TRUE(Race());
    race->WormFinished(player);
    w.Run(3.1f);
    engine::Ref<MultiplayerLevel> old(race);
    ASSERT_TRUE(w.Click("BtnRestart"));
    EXPECT_TRUE(Shown("LoadingPanel"));
    for (int i = 0; i < 300 && old; ++i) w.Run(LevelWorld::kFrame);
    ASSERT_FALSE(old) << "the scene was not reloaded";
    const std::string opponent = engine::PlayerPrefs::Instance().GetString(MultiplayerLevel::kOpponentKey);
    EXPECT_FALSE(opponent.empty());
    EXPECT_NE(opponent, "Master");
    const int score = engine::PlayerPrefs::Instance().GetInt(MultiplayerLevel::kOpponentScoreKey, -1);
    EXPECT_GE(score, 0);
    EXPECT_LT(score, 10000);
    w.Run(LevelWorld::kFrame);
    EXPECT_EQ(w.SceneName(), "MultiplayerLevel");
    EXPECT_EQ(Text("LblEnemyName"), opponent);
    // One life for the first race and one for the rematch.
    EXPECT_EQ(MyPlayerPrefs::GetValue(V::Lives, 0), Settings::maxLives - 2);
}

TEST_F(RaceLevelTest, TheLobbyCoversEveryScreenWidthAndStartsOneRacePerVisit) {
    struct Screen {
        int width, height;
    };
    for (const Screen sc : {Screen{1920, 1080}, Screen{1024, 768}, Screen{2520, 1080}}) {
        engine::Screen::SetSize(sc.width, sc.height);
        engine::SceneManager::LoadScene("MultiplayerMenu");
        w.Run(LevelWorld::kFrame);
        auto* lobby = engine::FindObjectOfType<MultiplayerMenu>();
        ASSERT_TRUE(lobby);
        const engine::Rect back = lobby->background->bounds();
        // The view is taken as 10 units high, so its width is 10 times the aspect ratio: 13.33 for
        // 1024x768 and 23.33 for 2520x1080. The background is 0.1 % wider and centred on x = 0.
        const float viewWidth = 10.0f * static_cast<float>(sc.width) / static_cast<float>(sc.height);
        EXPECT_NEAR(back.width, viewWidth * 1.001f, 1e-3f) << sc.width << "x" << sc.height;
        EXPECT_NEAR(back.xMin(), -viewWidth * 1.001f / 2, 1e-3f);
    }
    engine::Screen::SetSize(1920, 1080);
    auto* lobby = engine::FindObjectOfType<MultiplayerMenu>();
    // The count so far is kept, because the log may already hold such lines; the two presses
    // together may add just one.
    const size_t asked = static_cast<size_t>(w.LogCount("Found 1 lines"));
    ASSERT_TRUE(w.Click("BtnPlay"));
    ASSERT_TRUE(w.Click("BtnPlay"));
    EXPECT_TRUE(lobby->isStarting());
    for (int i = 0; i < 300 && w.SceneName() != "MultiplayerLevel"; ++i) w.Run(LevelWorld::kFrame);
    EXPECT_EQ(w.SceneName(), "MultiplayerLevel");
    EXPECT_EQ(static_cast<size_t>(w.LogCount("Found 1 lines")), asked + 1) << "a second press asked again";
    EXPECT_NE(engine::PlayerPrefs::Instance().GetString(MultiplayerLevel::kOpponentKey, "Master"), "Master");
}

// The spawner, the race level and the bot in each creation order: the start order makes the bot
// take the race level's draw as its maximum error level and find the track's obstacles.
TEST_F(RaceLevelTest, EveryCreationOrderConfiguresTheSameBot) {
    struct Seen {
        float maxStupidity;
        size_t obstacles;
        float targetDist;
    };
    std::vector<Seen> seen;
    // Sorted at the start, since std::next_permutation ends after the last order in sequence and
    // would skip those before the first; this way the loop sees all 3! = 6.
    std::array<int, 3> order{0, 1, 2};
    do {
        engine::Engine e;
        // The same seed in every round, so that the rounds differ in the creation order and not in
        // the draws.
        engine::Random::InitState(11);
        ApplyStartOrder("MultiplayerLevel");
        e.BeginBuild();
        Worm* playerWorm = engine::GameObject::Create("Player")->AddComponent<Worm>();
        ObstacleSpawner* spawner = nullptr;
        MultiplayerLevel* level = nullptr;
        WormBot* wormBot = nullptr;
        engine::Resources::Register("Test/HazardBlock", [](engine::GameObject& root) { root.AddComponent<Obstacle>(); });
        for (int which : order) {
            if (which == 0) {
                spawner = engine::GameObject::Create("Spawner")->AddComponent<ObstacleSpawner>();
                // generateOnStart is left alone here, so the track must be built by EndBuild or
                // the first frame and not by a call to Spawn.
                spawner->prefabs = {engine::Ref<engine::GameObject>(engine::Resources::Load("Test/HazardBlock"))};
                spawner->grass = {engine::SpriteSource::Main().Find("grass_meadow_0")};
                spawner->worldParent = engine::GameObject::Create("World");
            } else if (which == 1) {
                level = engine::GameObject::Create("Race")->AddComponent<MultiplayerLevel>();
            } else {
                auto* worm = engine::GameObject::Create("Enemy")->AddComponent<Worm>();
                wormBot = worm->gameObject()->AddComponent<WormBot>();
                wormBot->worm = worm;
            }
        }
        // The links are set after the loop, when all three objects exist in whatever order, and
        // before EndBuild.
        level->player = playerWorm;
        level->bots = {wormBot};
        spawner->bots = {wormBot};
        e.EndBuild();
        e.Frame(LevelWorld::kFrame);
        seen.push_back({WormBotAccess::MaxStupidity(*wormBot), wormBot->obstacles.size(), wormBot->targetDist});
    } while (std::next_permutation(order.begin(), order.end()));
    ASSERT_EQ(seen.size(), 6u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.maxStupidity, seen.front().maxStupidity);
        // One Obstacle in each of the four blocks.
        EXPECT_EQ(s.obstacles, 4u);
        EXPECT_EQ(s.targetDist, seen.front().targetDist);
    }
    // Six equal zeros would pass the comparison above, so the value must also be greater than 0.
    EXPECT_GT(seen.front().maxStupidity, 0.0f);
    EXPECT_LE(seen.front().maxStupidity, 0.5f);
}

}  // namespace
