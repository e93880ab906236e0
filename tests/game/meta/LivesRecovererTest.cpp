#include "game/meta/LivesRecoverer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/MyPlayerPrefs.h"
#include "game/meta/LocalTimeStamp.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/game/meta/TimeZoneScope.h"

using namespace std::chrono;
using V = MyPlayerPrefs::Variables;

namespace {

constexpr float kFrame = 0.02f;

system_clock::time_point Utc(year_month_day date, seconds timeOfDay) {
    return system_clock::time_point{sys_days{date}} + timeOfDay;
}

// A real preference store on disk and a real engine running headless frames, with the wall clock
// under the test's control. Close() and Launch() stand for quitting and starting the game again.
class LivesRecovererTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(tmp / "device-id", "f0123456789abcdef0123456789abcdef0123456\n");
        engine::Platform::SetDataFolder(tmp.path());
        OpenStore();
        engine::WallClock::Set(Utc(2026y / 6 / 1, 12h));
    }
    void TearDown() override {
        engine.reset();
        engine::PlayerPrefs::SetInstance(nullptr);
        store.reset();
        engine::WallClock::UseSystem();
    }
    void OpenStore() {
        store.reset();
        store = std::make_unique<engine::PlayerPrefs>(tmp / "prefs.db");
        engine::PlayerPrefs::SetInstance(store.get());
    }
    // Starts the game and runs its first frame, in which the recoverer starts.
    void Launch() {
        engine = std::make_unique<engine::Engine>();
        recoverer = LivesRecoverer::Instance();
        engine->Frame(kFrame);
    }
    void Close() {
        engine.reset();
        OpenStore();  // what the next run finds on disk
    }
    // Runs frames for about `seconds`, the wall clock moving along with game time.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            engine::WallClock::Advance(kFrame);
            engine->Frame(kFrame);
        }
    }
    std::string StoredLives() { return MyPlayerPrefs::Peek(V::Lives).stored; }
    bool HasStamp() { return MyPlayerPrefs::HasKey(V::LastTimeStamp); }
    std::string Stamp() { return MyPlayerPrefs::Peek(V::LastTimeStamp).stored; }
    std::string NowText() { return LocalTimeStamp::Format(engine::WallClock::Now()); }

    TempFolder tmp;
    std::unique_ptr<engine::PlayerPrefs> store;
    std::unique_ptr<engine::Engine> engine;
    LivesRecoverer* recoverer = nullptr;
};

}  // namespace

TEST_F(LivesRecovererTest, CreditsTheTimeTheGameWasClosed) {
    struct Case {
        int lives;
        double away;
        int expected;
        float timeToNext;
    };
    const Case cases[] = {
        {25, 600, 30, -1},
        {28, 600, 30, -1},   // capped
        {29, 250, 30, -1},   // two due, one fits
        {20, 250, 22, 110},  // two credited; the 10 s beyond them count towards the next
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lives);
        MyPlayerPrefs::DeleteKey(V::LastTimeStamp);
        MyPlayerPrefs::SetValue(V::Lives, c.lives);

        // The first run opens a recovery period and leaves its start on disk.
        Launch();
        EXPECT_EQ(recoverer->lives, c.lives);
        EXPECT_FLOAT_EQ(recoverer->timeToNextLive, 120);
        const std::string stamp = NowText();
        EXPECT_EQ(Stamp(), stamp);
        Close();

        engine::WallClock::Advance(c.away);
        Launch();
        EXPECT_EQ(recoverer->lives, c.expected);
        EXPECT_EQ(StoredLives(), std::to_string(c.expected));
        EXPECT_FLOAT_EQ(recoverer->timeToNextLive, c.timeToNext);
        EXPECT_EQ(Stamp(), NowText()) << "a new period starts at the crediting moment";
        if (c.expected == 30) {
            engine->Frame(kFrame);
            EXPECT_FALSE(HasStamp()) << "full again: the stamp goes on the next frame";
            EXPECT_EQ(recoverer->timeToNextLive, -1);
        } else {
            Run(1.05f);
            EXPECT_NEAR(recoverer->timeToNextLive, 119, 0.1);
            EXPECT_EQ(recoverer->lives, c.expected);
        }
        Close();
    }
}

// The credited lives and the new period's stamp are one commit: a kill between them would either
// lose the lives (stamp kept) or credit them again at the next start (lives kept, stamp old).
TEST_F(LivesRecovererTest, ACreditAndItsNewStampAreOneCommit) {
    MyPlayerPrefs::SetValue(V::Lives, 20);
    MyPlayerPrefs::SetValue(V::LastTimeStamp, LocalTimeStamp::Format(engine::WallClock::Now() - 250s));
    const int before = store->Commits();
    Launch();
    EXPECT_EQ(recoverer->lives, 22);
    EXPECT_EQ(store->Commits() - before, 1);
    Close();
    EXPECT_EQ(StoredLives(), "22");
    EXPECT_EQ(Stamp(), NowText());
}

TEST_F(LivesRecovererTest, CountAboveTheMaximumStaysAndKeepsNoStamp) {
    MyPlayerPrefs::SetValue(V::Lives, 35);
    MyPlayerPrefs::SetValue(V::LastTimeStamp, LocalTimeStamp::Format(engine::WallClock::Now() - 1h));
    Launch();
    EXPECT_EQ(recoverer->lives, 35);
    EXPECT_EQ(recoverer->timeToNextLive, -1);
    EXPECT_FALSE(HasStamp());
    Run(5);
    EXPECT_EQ(recoverer->lives, 35);
    EXPECT_EQ(StoredLives(), "35");
    EXPECT_FALSE(HasStamp());
}

TEST_F(LivesRecovererTest, DeathAtFullLivesStartsTheCountdown) {
    Launch();  // fresh install
    EXPECT_EQ(recoverer->lives, 30);
    EXPECT_EQ(recoverer->timeToNextLive, -1);
    Run(0.5f);
    EXPECT_FALSE(HasStamp());

    MyPlayerPrefs::SetValue(V::Lives, 29);  // what a death writes
    const std::string deathMoment = NowText();
    engine->Frame(kFrame);
    EXPECT_EQ(recoverer->lives, 29);
    EXPECT_EQ(Stamp(), deathMoment);
    EXPECT_FLOAT_EQ(recoverer->timeToNextLive, 120);

    Run(30);
    EXPECT_NEAR(recoverer->timeToNextLive, 90, 1.05);
    MyPlayerPrefs::SetValue(V::Lives, 28);  // another death while recovering
    Run(1.05f);
    EXPECT_EQ(recoverer->lives, 28);
    EXPECT_NEAR(recoverer->timeToNextLive, 89, 1.05) << "the running period goes on";

    Run(90);  // 121 s after the first death
    EXPECT_EQ(recoverer->lives, 29);
    EXPECT_NEAR(recoverer->timeToNextLive, 119, 1.05);
    Run(121);  // past the second life: the once-a-second poll may fall on either side of 120 s
    EXPECT_EQ(recoverer->lives, 30);
    EXPECT_EQ(StoredLives(), "30");
    EXPECT_EQ(recoverer->timeToNextLive, -1);
    EXPECT_FALSE(HasStamp());
}

TEST_F(LivesRecovererTest, UnreadableStampRestartsThePeriodNow) {
    const std::string old = LocalTimeStamp::Format(engine::WallClock::Now() - 10min);
    struct Case {
        const char* name;
        std::string stored;
        std::optional<std::string> hash;  // none: the checksum entry is missing
    };
    const Case cases[] = {
        {"not a date", "yesterday", MyPlayerPrefs::CalculateHash("yesterday")},
        {"damaged checksum", old, "0"},
        {"missing checksum", old, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MyPlayerPrefs::SetValue(V::Lives, 20);
        store->SetString("StoredLastTimeStamp", c.stored);
        if (c.hash) store->SetString("HashLastTimeStamp", *c.hash);
        else store->DeleteKey("HashLastTimeStamp");
        Launch();
        EXPECT_EQ(recoverer->lives, 20) << "no lives for the lost time";
        EXPECT_FLOAT_EQ(recoverer->timeToNextLive, 120);
        EXPECT_EQ(Stamp(), NowText());
        Close();
    }
}

TEST_F(LivesRecovererTest, StampsFarInThePastOrInTheFuture) {
    struct Case {
        const char* stamp;
        int expected;
        float timeToNext;
    };
    const auto now = Utc(2026y / 6 / 1, 12h);
    const Case cases[] = {
        // More than a century away: refilled at once, no period-by-period crawl.
        {"1901-01-01T00:00:00+00:00", 30, -1},
        // The clock was set back a minute before the stamp: nothing credited, a longer wait.
        {"2026-06-01T12:01:00+00:00", 20, 180},
        // Stamped while the clock was set to a later year: the period starts now, not in 2099.
        {"2099-01-01T00:00:00+00:00", 20, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        engine::WallClock::Set(now);
        MyPlayerPrefs::SetValue(V::Lives, 20);
        MyPlayerPrefs::SetValue(V::LastTimeStamp, c.stamp);
        Launch();
        EXPECT_EQ(recoverer->lives, c.expected);
        EXPECT_FLOAT_EQ(recoverer->timeToNextLive, c.timeToNext);
        Close();
    }
}

TEST_F(LivesRecovererTest, RealTimeCountsAcrossDaylightSavingChanges) {
    if (!TimeZoneScope::Available("Europe/Berlin")) GTEST_SKIP() << "no zone database entry for Europe/Berlin";
    TimeZoneScope berlin("Europe/Berlin");
    struct Case {
        system_clock::time_point closedAt;
        const char* closedText;
        const char* openedText;
    };
    // Closed two minutes before the change, opened a real two minutes later: the local clock
    // jumped an hour forward (spring) or back (autumn) in between.
    const Case cases[] = {
        {Utc(2026y / 3 / 29, 59min), "2026-03-29T01:59:00+01:00", "2026-03-29T03:01:00+02:00"},
        {Utc(2026y / 10 / 25, 59min), "2026-10-25T02:59:00+02:00", "2026-10-25T02:01:00+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closedText);
        MyPlayerPrefs::DeleteKey(V::LastTimeStamp);
        MyPlayerPrefs::SetValue(V::Lives, 20);
        engine::WallClock::Set(c.closedAt);
        Launch();
        EXPECT_EQ(Stamp(), c.closedText);
        Close();

        engine::WallClock::Advance(120);
        Launch();
        EXPECT_EQ(recoverer->lives, 21);
        EXPECT_FLOAT_EQ(recoverer->timeToNextLive, 120);
        EXPECT_EQ(Stamp(), c.openedText);
        Close();
    }
}

TEST_F(LivesRecovererTest, OneInstanceThatSurvivesSceneLoads) {
    engine = std::make_unique<engine::Engine>();
    engine::SceneManager::Register("A", [](engine::Scene&) {});
    engine::SceneManager::Register("B", [](engine::Scene&) {});
    engine::SceneManager::LoadScene("A");
    engine->Frame(kFrame);

    LivesRecoverer* first = LivesRecoverer::Instance();
    EXPECT_EQ(LivesRecoverer::Instance(), first);
    EXPECT_EQ(first->gameObject()->name, "LivesRecoverer");
    engine::GameObject::Create("Placed")->AddComponent<LivesRecoverer>();  // a copy a scene brings
    engine->Frame(kFrame);
    EXPECT_EQ(engine::FindObjectsOfType<LivesRecoverer>().size(), 1u);
    EXPECT_EQ(LivesRecoverer::instance, first);

    engine::SceneManager::LoadScene("B");
    engine->Frame(kFrame);
    ASSERT_EQ(LivesRecoverer::instance, first);
    MyPlayerPrefs::SetValue(V::Lives, 10);
    engine->Frame(kFrame);
    EXPECT_EQ(first->lives, 10) << "still polling after the load";

    engine.reset();
    EXPECT_EQ(LivesRecoverer::instance, nullptr);
}
