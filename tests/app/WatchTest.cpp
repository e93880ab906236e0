// Watching the last attempt: it plays back in the level scene over a scratch store.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include "app/ReplaySession.h"
#include "engine/platform/SettingsFile.h"
#include "game/core/GameSettings.h"
#include "game/play/AttemptReplays.h"
#include "tests/game/play/LevelWorld.h"

namespace {

using inchworm::ReplaySession;
using P = MyPlayerPrefs;

SDL_Event Mouse(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 1500;
    e.button.y = 480;
    return e;
}

struct Values {
    int balance, lives, best, deaths, total;
    bool passed, star;
    bool operator==(const Values&) const = default;
};

Values Peek() {
    return {P::GetValue(V::Balance, 0),         P::GetValue(V::Lives, 0),          P::GetValue(V::BestTime, -1, "0"),
            P::GetValue(V::NumDeath, 0, "0"),   P::GetValue(V::TotalDeath, 0),     P::GetValue(V::IsLevelPassed, false, "0"),
            P::GetValue(V::IsLevelWStar, false, "0")};
}

TEST(Watching, TheLastAttemptPlaysBackToItsFinishAndTheStoreIsLeftAsItWas) {
    LevelWorld w({LevelWorld::ShortLevel(4, 20, 10, 0), LevelWorld::ShortLevel(4, 20, 10, 0)});
    engine::SettingsFile settings(w.tmp / "settings.ini", GameSettings::Defaults());
    GameSettings::Install(&settings);
    w.events.useInput = true;
    {
        ReplaySession session(*w.engine, ReplaySession::Mode::Player);
        auto step = [&](int frames) {
            for (int i = 0; i < frames; ++i) w.engine->Frame(session.BeforeFrame(LevelWorld::kFrame));
        };
        // The player's attempt, through the window's events as the app passes them on: polled
        // inside the frame, after the session has counted it.
        auto tap = [&] {
            for (bool down : {true, false}) {
                const float dt = session.BeforeFrame(LevelWorld::kFrame);
                const SDL_Event e = Mouse(down);
                session.Observe(e);
                engine::Input::HandleSDLEvent(e);
                w.engine->Frame(dt);
                step(down ? 0 : 4);
            }
        };
        engine::SceneManager::LoadScene("Game");
        step(15);
        tap();  // the start menu's touch
        GameController* gc = GameController::instance;
        for (int i = 0; i < 40 && !(gc->time > 0 && !gc->playing); ++i) tap();
        ASSERT_TRUE(gc->time > 0 && !gc->playing) << "the attempt did not reach the flag";
        ASSERT_TRUE(session.lastAttempt());
        const float finish = session.lastAttempt()->finishTime;
        EXPECT_EQ(finish, gc->time);
        step(60);  // the win menu is up

        const Values before = Peek();
        const int commits = w.store->Commits();
        ASSERT_TRUE(AttemptReplays::HasLast());
        ASSERT_TRUE(AttemptReplays::watchLast());
        EXPECT_TRUE(AttemptReplays::watching);
        float watchedFinish = -1;
        for (int i = 0; i < 3000 && session.watching(); ++i) {
            const float dt = session.BeforeFrame(LevelWorld::kFrame);
            if (!session.watching()) break;  // the player's level comes back in this frame
            // The player's own input does not reach the play-back.
            EXPECT_TRUE(session.TakeWatchEvent(Mouse(true)));
            w.engine->Frame(dt);
            if (GameController* c = GameController::instance; c && !c->playing && c->time > 0) watchedFinish = c->time;
        }
        EXPECT_FALSE(session.watching());
        EXPECT_FALSE(AttemptReplays::watching);
        EXPECT_EQ(watchedFinish, finish);
        EXPECT_EQ(&engine::PlayerPrefs::Instance(), w.store.get());
        EXPECT_EQ(w.store->Commits(), commits);
        EXPECT_EQ(Peek(), before);
        step(2);
        EXPECT_EQ(w.SceneName(), "Game");  // back to the player's level
    }
    EXPECT_FALSE(AttemptReplays::watchLast);
    GameSettings::Install(nullptr);
}

}  // namespace
