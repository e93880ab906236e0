// The best run's ghost and the assist speed in the real level scene.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/platform/SettingsFile.h"
#include "game/core/GameSettings.h"
#include "game/play/Ghost.h"
#include "game/play/Worm.h"
#include "tests/game/play/LevelWorld.h"

namespace {

using P = MyPlayerPrefs;

LevelData Plain() { return LevelWorld::ShortLevel(4, 20, 10, 0); }

void Tap(LevelWorld& w) {
    engine::Input::InjectMouseButton(0, true, {1500, 600});
    engine::Input::InjectMouseButton(0, false, {1500, 600});
    w.Run(0.12f);
}

// Plays the level to the flag (at most 40 taps) and returns its controller.
GameController* PlayToFlag(LevelWorld& w) {
    GameController* gc = w.StartGame();
    w.Run(0.3f);
    EXPECT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    for (int i = 0; i < 40 && !(!gc->playing && gc->time > 0); ++i) Tap(w);
    return gc;
}

struct Settings {
    explicit Settings(LevelWorld& w) : file(w.tmp / "settings.ini", GameSettings::Defaults()) { GameSettings::Install(&file); }
    ~Settings() { GameSettings::Install(nullptr); }
    engine::SettingsFile file;
};

TEST(Assist, AtHalfSpeedGameTimeRunsHalfAsFastAndTheFinishKeepsNoTimeNorStarButOpensTheNext) {
    LevelWorld w({Plain(), Plain()});
    Settings settings(w);
    settings.file.Override(GameSettings::assistSpeed, "50");
    GameController* gc = w.StartGame();
    ASSERT_TRUE(gc->assisted());
    EXPECT_TRUE(w.Active("AssistBadge"));
    EXPECT_EQ(engine::GameObject::Find("LblAssist")->GetComponent<engine::ui::Text>()->text(), "ASSIST 50%");
    w.Run(0.3f);
    ASSERT_TRUE(w.Click("StartTouch"));
    w.Run(0.1f);
    ASSERT_TRUE(gc->playing);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    const float before = gc->time;
    w.Run(1.0f);
    EXPECT_NEAR(gc->time - before, 0.5f, 0.011f);
    // The worm's own rules hold in game time: the taps still bring it to the flag.
    for (int i = 0; i < 60 && gc->playing; ++i) Tap(w);
    ASSERT_FALSE(gc->playing);
    EXPECT_EQ(P::GetValue(V::BestTime, -1, "0"), -1);
    EXPECT_FALSE(P::GetValue(V::IsLevelWStar, false, "0"));
    EXPECT_EQ(P::GetValue(V::Balance, 0), 0);
    EXPECT_TRUE(P::GetValue(V::IsLevelPassed, false, "0"));
    EXPECT_TRUE(P::GetValue(V::IsLevelOpened, false, "1"));
    w.Run(2.2f);  // the win menu waits one second of the slowed game time
    ASSERT_TRUE(w.Active("WinMenu"));
    engine::SceneManager::LoadScene("LevelSelect");
    w.Run(LevelWorld::kFrame);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);  // the map runs at full speed
}

TEST(Assist, OffByDefaultAndTheBadgeHidden) {
    LevelWorld w({Plain(), Plain()});
    Settings settings(w);
    GameController* gc = PlayToFlag(w);
    EXPECT_FALSE(gc->assisted());
    EXPECT_FALSE(w.Active("AssistBadge"));
    EXPECT_EQ(P::GetValue(V::BestTime, -1, "0"), static_cast<int>(gc->time));
}

// The ghost shows, at every fixed step, the pose the worm had at that step of the recorded run.
TEST(GhostTrack, EachFixedStepShowsTheRecordedPoseAndTheWormMovesAsWithout) {
    LevelWorld w({Plain(), Plain()});
    Settings settings(w);
    GameController* first = PlayToFlag(w);
    ASSERT_GT(first->time, 0);
    const GhostTrack track = Ghost::instance->recorded();
    ASSERT_GT(track.size(), 10u);
    EXPECT_FALSE(engine::GameObject::Find("GhostWorm"));  // no track given: nothing drawn

    engine::SceneManager::LoadScene("Game");
    w.Run(LevelWorld::kFrame);
    Ghost* ghost = Ghost::instance;
    ghost->Show(std::make_shared<const GhostTrack>(track));
    GameController* gc = GameController::instance;
    w.Run(0.3f);
    ASSERT_TRUE(w.Click("StartTouch"));
    // Step by step with the same taps as the first run.
    auto* picture = ghost->picture.get();
    size_t checked = 0;
    auto check = [&] {
        const size_t step = ghost->recorded().size();
        if (step == 0 || step > track.size()) return;
        // The ghost is drawn where the recorded worm was, and this worm takes the same pose.
        EXPECT_EQ(picture->transform().position().x, track[step - 1].x) << "step " << step;
        EXPECT_EQ(ghost->recorded()[step - 1], track[step - 1]) << "step " << step;
        ++checked;
    };
    for (int f = 0; f < 5; ++f) {
        w.Run(LevelWorld::kFrame);
        check();
    }
    for (int i = 0; i < 40 && gc->playing; ++i) {
        engine::Input::InjectMouseButton(0, true, {1500, 600});
        engine::Input::InjectMouseButton(0, false, {1500, 600});
        for (int f = 0; f < 6; ++f) {
            w.Run(LevelWorld::kFrame);
            check();
        }
    }
    EXPECT_GT(checked, 10u);
    EXPECT_EQ(ghost->recorded(), track);
    EXPECT_EQ(picture->color.a, Ghost::kAlpha);
    EXPECT_FALSE(picture->GetComponent<engine::BoxCollider2D>());
}

}  // namespace
