#include <gtest/gtest.h>

#include <filesystem>

#include "app/Replay.h"
#include "tests/engine/platform/TempFolder.h"

using inchworm::Replay;
using inchworm::ReplayEvent;

namespace {

TEST(Replay, RoundTripKeepsEveryFrameTimeAndEventExactly) {
    Replay r;
    r.level = 3;
    r.seed = -2147483647 - 1;
    r.screenWidth = 1280;
    r.screenHeight = 720;
    r.frameTimes = {1 / 60.f, 1 / 60.f, 1 / 60.f, 0.0333333f, 1 / 60.f};
    r.events.push_back({1, ReplayEvent::Kind::Mouse, 0, "down", 960.25f, 540.125f, ""});
    r.events.push_back({2, ReplayEvent::Kind::Mouse, 0, "up", 960.25f, 540.125f, ""});
    r.events.push_back({2, ReplayEvent::Kind::Touch, 7, "began", 0.1f, 1079.9f, ""});
    r.events.push_back({4, ReplayEvent::Kind::Key, 0, "down", 0, 0, "space"});
    const auto text = r.Serialize();
    auto back = Replay::Parse(text, "r.replay");
    ASSERT_TRUE(std::holds_alternative<Replay>(back)) << std::get<std::string>(back);
    const Replay& b = std::get<Replay>(back);
    EXPECT_EQ(b.level, 3);
    EXPECT_EQ(b.seed, r.seed);
    EXPECT_EQ(b.frameTimes, r.frameTimes);
    ASSERT_EQ(b.events.size(), 4u);
    EXPECT_EQ(b.events[0].x, 960.25f);
    EXPECT_EQ(b.events[2].y, 1079.9f);
    EXPECT_EQ(b.events[3].key, "space");
    EXPECT_EQ(b.Serialize(), text);

    TempFolder tmp;
    const auto path = tmp / "r.replay";
    std::string error;
    ASSERT_TRUE(r.Save(path.string(), &error)) << error;
    auto loaded = Replay::Load(path.string());
    ASSERT_TRUE(std::holds_alternative<Replay>(loaded));
    EXPECT_EQ(std::get<Replay>(loaded).Serialize(), text);
}

TEST(Replay, BadFilesNameTheLineAndTheProblem) {
    const std::string head = "inchworm-replay 1\nlevel 0\nseed 5\n";
    struct Row { std::string text, expected; };
    const Row rows[] = {
        {"", "empty"},
        {"replay 1\n", ":1: expected \"inchworm-replay 1\""},
        {"inchworm-replay 2\n", "unsupported version 2"},
        {head, "no frames"},
        {"inchworm-replay 1\nseed 5\nframes 1 0.1\n", "no level line"},
        {head + "frames 10 0\n", ":4: frames"},
        {head + "frames 10 nan\n", ":4: frames"},
        {head + "frames 1 0.1\nmouse 5 0 down 1 2\nmouse 4 0 up 1 2\n", ":6: mouse: expected a frame number (in order)"},
        {head + "frames 1 0.1\nmouse 1 9 down 1 2\n", "unknown button or phase"},
        {head + "frames 1 0.1\ntouch 1 1 sideways 1 2\n", "unknown button or phase"},
        {head + "frames 1 0.1\nkey 1 space pressed\n", "key: expected down or up"},
        {head + "frames 1 0.1\njump 1\n", "unknown entry \"jump\""},
        {head + "level -1\nframes 1 0.1\n", "level: expected a level index"},
        {head + "seed 99999999999\nframes 1 0.1\n", "seed: expected a 32-bit integer"},
        {head + "frames 99999999999 0.1\n", "too many frames"},
    };
    for (const auto& row : rows) {
        auto r = Replay::Parse(row.text, "f.replay");
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << row.text;
        EXPECT_NE(std::get<std::string>(r).find(row.expected), std::string::npos)
            << std::get<std::string>(r) << " / wanted: " << row.expected;
        EXPECT_EQ(std::get<std::string>(r).rfind("f.replay", 0), 0u);
    }
    auto missing = Replay::Load("/nonexistent/x.replay");
    EXPECT_TRUE(std::holds_alternative<std::string>(missing));
}

}  // namespace

#include <cstdio>
#include <utility>
#include <vector>

#include "app/App.h"
#include "engine/core/Log.h"

namespace {

std::string LastLine(const std::string& text) {
    auto end = text.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Plays a recording through the whole program, headless, on a fresh data folder, with these
// settings overrides.
std::string Play(const Replay& r, std::vector<std::pair<std::string, std::string>> settings = {}) {
    TempFolder tmp;
    const std::filesystem::path& dir = tmp.path();
    const auto file = dir / "run.replay";
    std::string error;
    EXPECT_TRUE(r.Save(file.string(), &error)) << error;
    inchworm::AppOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.assetsDir = std::string(INCHWORM_SOURCE_DIR) + "/assets";
    o.replay = file.string();
    o.settings = std::move(settings);
    engine::Log::SetStderr(false);
    testing::internal::CaptureStdout();
    const int code = inchworm::RunApp(o);
    const std::string out = testing::internal::GetCapturedStdout();
    engine::Log::SetStderr(true);
    EXPECT_EQ(code, 0);
    return LastLine(out);
}

// Start the fifth level, then tap without a pause: the worm runs into its first mole's bullet.
Replay Reckless(int32_t seed) {
    Replay r;
    r.level = 4;
    r.seed = seed;
    r.frameTimes.assign(1500, 1 / 60.f);
    r.events.push_back({30, ReplayEvent::Kind::Mouse, 0, "down", 960, 300, ""});
    r.events.push_back({31, ReplayEvent::Kind::Mouse, 0, "up", 960, 300, ""});
    for (int f = 60; f < 1400; f += 8) {
        r.events.push_back({f, ReplayEvent::Kind::Key, 0, "down", 0, 0, "space"});
        r.events.push_back({f + 1, ReplayEvent::Kind::Key, 0, "up", 0, 0, "space"});
    }
    return r;
}

TEST(ReplayRun, ARunThatDiesReplaysToTheSameDeathEveryTime) {
    const std::string first = Play(Reckless(42));
    EXPECT_EQ(first.rfind("result: died x=", 0), 0u) << first;
    EXPECT_EQ(Play(Reckless(42)), first);
}

TEST(ReplayRun, TheSameResultWithEveryAdFilledAndWithNone) {
    auto loaded = Replay::Load(std::string(INCHWORM_SOURCE_DIR) + "/assets/replays/level00.replay");
    ASSERT_TRUE(std::holds_alternative<Replay>(loaded));
    const Replay& run = std::get<Replay>(loaded);
    auto with = [](const char* fill) {
        return std::vector<std::pair<std::string, std::string>>{
            {"ads.fill", fill}, {"ads.load.min", "0"}, {"ads.load.max", "0"},
            {"ads.settings.url", "http://127.0.0.1:9/ads/settings?package="},
            {"ads.promo.horizontal.url", "http://127.0.0.1:9/promo/horizontal.png?package="}};
    };
    const std::string filled = Play(run, with("1"));
    EXPECT_EQ(filled.rfind("result: finished", 0), 0u) << filled;
    EXPECT_EQ(Play(run, with("0")), filled);
}

TEST(ReplayRun, ARunThatNeverStartsTimesOut) {
    Replay r;
    r.level = 0;
    r.seed = 1;
    r.frameTimes.assign(10, 0.5f);  // then the last length on, until the game-time limit
    EXPECT_EQ(Play(r), "result: timeout");
}

}  // namespace
