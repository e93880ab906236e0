/*
 * Checks the text form of a recording, the keeping of the best run per level, and whole recordings
 * played through the program. The early tests work on Replay values and small files; the later
 * ones take a synthetic run from Reckless or Steady, or a recorded one, and pass it as a file to
 * RunApp by way of Play or PlayFile. The outcome is read from the last line of stdout, and
 * refusals from the log. Both helpers change the process-wide log settings and put them back
 * before returning, so tests do not affect one another through them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/BestRuns.h"
#include "app/Replay.h"
#include "app/ReplaySession.h"
#include "engine/core/Log.h"
#include "tests/engine/platform/TempFolder.h"

using inchworm::BestRuns;
using inchworm::Replay;
using inchworm::ReplayEvent;

namespace {

TEST(Replay, RoundTripKeepsEveryFrameTimeAndEventExactly) {
    Replay r;
    r.level = 3;
    // The smallest 32-bit integer, written as a subtraction because 2147483648 by itself does not
    // fit an int. It tests the lower end of the seed's range.
    r.seed = -2147483647 - 1;
    r.screenWidth = 1280;
    r.screenHeight = 720;
    // 1/60 has no exact decimal form, so the exact comparison below holds if the text carries
    // enough digits to restore the same float. The odd length in the middle splits the equal ones
    // into two runs, whose order must survive too.
    r.frameTimes = {1 / 60.f, 1 / 60.f, 1 / 60.f, 0.0333333f, 1 / 60.f};
    r.events.push_back({1, ReplayEvent::Kind::Mouse, 0, "down", 960.25f, 540.125f, ""});
    r.events.push_back({2, ReplayEvent::Kind::Mouse, 0, "up", 960.25f, 540.125f, ""});
    // Two events share frame 2: frame numbers may repeat but not go back.
    r.events.push_back({2, ReplayEvent::Kind::Touch, 7, "began", 0.1f, 1079.9f, ""});
    r.events.push_back({4, ReplayEvent::Kind::Key, 0, "down", 0, 0, "space"});
    r.levelHash = "0123456789abcdef";
    r.speed = 60;
    r.finishTime = 21.375f;
    r.poses = {{-7.5f, false}, {-7.5f, false}, {-7.25f, true}, {-7.0f, false}};
    const auto text = r.Serialize();
    auto back = Replay::Parse(text, "r.replay");
    // The message after << is evaluated on failure alone; on success std::get<std::string> would
    // throw, as the variant then holds a Replay.
    ASSERT_TRUE(std::holds_alternative<Replay>(back)) << std::get<std::string>(back);
    const Replay& b = std::get<Replay>(back);
    EXPECT_EQ(b.level, 3);
    EXPECT_EQ(b.seed, r.seed);
    EXPECT_EQ(b.frameTimes, r.frameTimes);
    ASSERT_EQ(b.events.size(), 4u);
    EXPECT_EQ(b.events[0].x, 960.25f);
    EXPECT_EQ(b.events[2].y, 1079.9f);
    EXPECT_EQ(b.events[3].key, "space");
    EXPECT_EQ(b.levelHash, r.levelHash);
    EXPECT_EQ(b.speed, 60);
    EXPECT_EQ(b.finishTime, r.finishTime);
    EXPECT_EQ(b.poses, r.poses);
    EXPECT_NE(text.find("pose 2 -7.5 0\n"), std::string::npos);  // runs of one pose are one line
    // Writing the parsed copy again must give the same text, which also catches a written field
    // that Parse loses and no line above compares.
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
    // The second string is a part of the message that must appear, not the whole of it.
    struct Row { std::string text, expected; };
    const Row rows[] = {
        {"", "empty"},
        {"replay 1\n", ":1: expected \"inchworm-replay 1\""},
        {"inchworm-replay 2\n", "unsupported version 2 (this game plays version 1)"},
        {head + "frames 1 0.1\nlevelhash 12ab\n", "levelhash: expected 16 hex digits"},
        {head + "frames 1 0.1\nspeed 70\n", "speed: expected 100, 80, 60 or 50"},
        {head + "frames 1 0.1\nfinish -3\n", "finish: expected"},
        {head + "frames 1 0.1\npose 0 1.5 1\n", "pose: expected a count"},
        {head + "frames 1 0.1\npose 3 1.5 2\n", "pose: expected a count"},
        {head + "frames 1 0.1\npose 99999 1.5 1\n", "too many poses"},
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
        // rfind with position 0 looks at the start alone, so this asks whether the message begins
        // with the file name given to Parse.
        EXPECT_EQ(std::get<std::string>(r).rfind("f.replay", 0), 0u);
    }
    // A file that cannot be opened comes back as a message in the variant, the same way as a parse
    // error.
    auto missing = Replay::Load("/nonexistent/x.replay");
    EXPECT_TRUE(std::holds_alternative<std::string>(missing));
}

// The smallest recording BestRuns can judge. The finish time is simply stored and need not agree
// with the single frame of 0.02 s; a negative one stands for a run that did not finish. The speed
// keeps its default, so a test that wants an assisted run sets it itself.
Replay Finished(int level, float seconds, const std::string& hash) {
    Replay r;
    r.level = level;
    r.seed = 9;
    r.frameTimes = {0.02f};
    r.levelHash = hash;
    r.finishTime = seconds;
    r.poses = {{-7.5f, false}, {-7.0f, true}};
    return r;
}

TEST(BestRuns, OnlyAFasterFinishReplacesTheKeptRunAndAnUntrustedFileIsPassedOverWithOneLine) {
    TempFolder tmp;
    const std::string hash = "0123456789abcdef";
    BestRuns best(tmp / "replays");
    const auto path = tmp / "replays" / "best-level02.json";
    EXPECT_EQ(best.PathFor(2), path);
    // With no file yet, Load gives an empty result.
    EXPECT_FALSE(best.Load(2, hash));
    ASSERT_TRUE(best.Offer(Finished(2, 20, hash)));
    EXPECT_FALSE(best.Offer(Finished(2, 20, hash)));  // a tie keeps the first
    EXPECT_FALSE(best.Offer(Finished(2, 21, hash)));
    Replay assisted = Finished(2, 5, hash);
    // At 5 s this would beat the kept 20 s, so its refusal can come from the reduced speed alone.
    assisted.speed = 50;
    EXPECT_FALSE(best.Offer(assisted));
    EXPECT_FALSE(best.Offer(Finished(2, -1, hash)));  // a death
    EXPECT_EQ(best.Load(2, hash)->finishTime, 20);
    ASSERT_TRUE(best.Offer(Finished(2, 19.5f, hash)));
    EXPECT_EQ(best.Load(2, hash)->finishTime, 19.5f);
    // Replaced by renaming: nothing but the kept file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp / "replays"), std::filesystem::directory_iterator{}), 1);

    std::vector<std::string> lines;
    // The sink appends to the local vector by reference; the loop clears it for each row, so the
    // count of one below belongs to that row.
    const int sink = engine::Log::AddSink([&](engine::Log::Level, std::string_view m) { lines.emplace_back(m); });
    engine::Log::SetStderr(false);
    struct Row {
        std::string content, why;
    };
    const Row rows[] = {
        {"not a replay\n", "expected \"inchworm-replay 1\""},
        {Finished(3, 10, hash).Serialize(), "a run of level 3"},
        {Finished(2, 10, "fedcba9876543210").Serialize(), "recorded on another level file"},
        {Finished(2, -1, hash).Serialize(), "not a finished run"},
        {std::string(Replay::kMaxBytes + 1, '#'), "larger than"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        lines.clear();
        // A new object per row, so that nothing remembered about this path from the row before can
        // silence or repeat the message.
        BestRuns fresh(tmp / "replays");
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before Load reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.content;
        EXPECT_FALSE(fresh.Load(2, hash));
        EXPECT_FALSE(fresh.Load(2, hash));
        ASSERT_EQ(lines.size(), 1u);  // once per file, not per attempt
        EXPECT_NE(lines[0].find(row.why), std::string::npos) << lines[0];
        // Any finish takes the place of a file that cannot be trusted.
        EXPECT_TRUE(fresh.Offer(Finished(2, 30, hash)));
        // 30 s is slower than the 10 s in two of the rows, so the time in a rejected file plays no
        // part in the decision.
        EXPECT_EQ(fresh.Load(2, hash)->finishTime, 30);
    }
    engine::Log::RemoveSink(sink);
    engine::Log::SetStderr(true);
}

}  // namespace

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "app/App.h"
#include "engine/core/Log.h"

namespace {

// Finds the last character that is not a newline, then the newline before it, and returns what
// lies between. For "a\nb\n\n" the end is index 2 and the newline before it index 1, which gives
// "b". Without an earlier newline the line starts at 0; empty text or nothing but newlines gives
// an empty string.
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
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function returning a string.
    EXPECT_TRUE(r.Save(file.string(), &error)) << error;
    inchworm::AppOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.assetsDir = std::string(INCHWORM_SOURCE_DIR) + "/assets";
    o.replay = file.string();
    o.settings = std::move(settings);
    engine::Log::SetStderr(false);
    // The capture has to surround RunApp, since the result line is printed to stdout and nowhere
    // else handed back here.
    testing::internal::CaptureStdout();
    const int code = inchworm::RunApp(o);
    const std::string out = testing::internal::GetCapturedStdout();
    engine::Log::SetStderr(true);
    // A death or a timeout is still a successful play-back, so the code is 0 for these as well;
    // the result line tells them apart.
    EXPECT_EQ(code, 0);
    return LastLine(out);
}

// Start the fifth level, then tap without a pause: the worm runs into its first mole's bullet.
Replay Reckless(int32_t seed) {
    Replay r;
    r.level = 4;
    r.seed = seed;
    // 1500 frames of 1/60 s are 25 s of play.
    r.frameTimes.assign(1500, 1 / 60.f);
    r.events.push_back({30, ReplayEvent::Kind::Mouse, 0, "down", 960, 300, ""});
    r.events.push_back({31, ReplayEvent::Kind::Mouse, 0, "up", 960, 300, ""});
    // Key down in one frame and up in the next, every 8 frames or about 0.13 s. The last tap
    // starts at frame 1396, inside the recorded length, and the events stay in frame order, as the
    // parser demands.
    for (int f = 60; f < 1400; f += 8) {
        r.events.push_back({f, ReplayEvent::Kind::Key, 0, "down", 0, 0, "space"});
        r.events.push_back({f + 1, ReplayEvent::Kind::Key, 0, "up", 0, 0, "space"});
    }
    return r;
}

TEST(ReplayRun, ARunThatDiesReplaysToTheSameDeathEveryTime) {
    const std::string first = Play(Reckless(42));
    // The beginning proves the kind of ending; the second play is then compared with the whole
    // line, so the position printed after x= must agree too.
    EXPECT_EQ(first.rfind("result: died x=", 0), 0u) << first;
    EXPECT_EQ(Play(Reckless(42)), first);
}

// Start the first level and tap every `period` frames: the worm reaches the flag.
Replay Steady(int period) {
    Replay r;
    r.level = 0;
    r.seed = 1;
    // About 67 s of frames, with the taps ending near frame 3900.
    r.frameTimes.assign(4000, 1 / 60.f);
    r.events.push_back({30, ReplayEvent::Kind::Mouse, 0, "down", 960, 300, ""});
    r.events.push_back({31, ReplayEvent::Kind::Mouse, 0, "up", 960, 300, ""});
    // The period must be positive or the loop does not advance. With 8 the presses fall on frames
    // 60, 68, 76 and so on, each released a frame later.
    for (int f = 60; f < 3900; f += period) {
        r.events.push_back({f, ReplayEvent::Kind::Key, 0, "down", 0, 0, "space"});
        r.events.push_back({f + 1, ReplayEvent::Kind::Key, 0, "up", 0, 0, "space"});
    }
    return r;
}

// What a run leaves behind: the exit code, the last line of stdout, empty if nothing was printed,
// and the log messages in order.
struct AppRun {
    int code = 0;
    std::string result;
    std::vector<std::string> log;
};

// The whole program on `file` with the data folder `data`, as the command line would run it.
AppRun PlayFile(const std::filesystem::path& file, const std::filesystem::path& data, bool ghost = false,
             const std::string& record = {}, std::optional<int> level = {}) {
    inchworm::AppOptions o;
    o.headless = true;
    o.dataDir = data.string();
    o.assetsDir = std::string(INCHWORM_SOURCE_DIR) + "/assets";
    o.replay = file.string();
    o.ghost = ghost;
    o.record = record;
    o.level = level;
    AppRun run;
    // The sink writes into the local run, so it is removed before run is returned.
    const int sink = engine::Log::AddSink([&](engine::Log::Level, std::string_view m) { run.log.emplace_back(m); });
    engine::Log::SetStderr(false);
    testing::internal::CaptureStdout();
    run.code = inchworm::RunApp(o);
    run.result = LastLine(testing::internal::GetCapturedStdout());
    engine::Log::SetStderr(true);
    engine::Log::RemoveSink(sink);
    return run;
}

// True if some message contains the part; the rest of its wording is free to change.
bool Logged(const AppRun& run, const std::string& part) {
    for (const std::string& l : run.log)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// A finish played back with --record keeps its poses and level hash, so it serves as the best run;
// played again with that ghost showing, it ends the same way and the worm takes the same poses.
TEST(ReplayRun, AGhostOfTheBestRunChangesNothingAndShowsTheRecordedPoses) {
    TempFolder tmp;
    const auto file = tmp / "steady.replay";
    ASSERT_TRUE(Steady(8).Save(file.string(), nullptr));
    const auto data = tmp / "data";
    // The recording is written straight to the path where the best run of level 0 is looked for,
    // so the first play makes the file that the second shows as its ghost. The folder is created
    // beforehand, since no best run has been saved there yet.
    const auto bestFile = data / "replays" / BestRuns::FileName(0);
    std::filesystem::create_directories(bestFile.parent_path());
    const AppRun first = PlayFile(file, data, false, bestFile.string());
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.result.rfind("result: finished time=", 0), 0u) << first.result;
    auto loaded = Replay::Load(bestFile.string());
    ASSERT_TRUE(std::holds_alternative<Replay>(loaded)) << std::get<std::string>(loaded);
    const Replay best = std::get<Replay>(loaded);
    EXPECT_GT(best.finishTime, 0);
    // Guards the comparison of poses further down: two empty lists would be equal as well.
    EXPECT_GT(best.poses.size(), 100u);
    // The recording carries the hash of the level file it was played on; a best run with another
    // hash is passed over.
    EXPECT_EQ(best.levelHash, Replay::HashFile(std::string(INCHWORM_SOURCE_DIR) + "/assets/levels/level00.json"));

    // Recorded to a different file, so that the ghost stays as it was and the two runs can be
    // compared pose by pose.
    const AppRun ghosted = PlayFile(file, data, true, (tmp / "again.replay").string());
    EXPECT_TRUE(Logged(ghosted, "ghost of the best run")) << "no ghost shown";
    EXPECT_EQ(ghosted.result, first.result);
    auto again = Replay::Load((tmp / "again.replay").string());
    ASSERT_TRUE(std::holds_alternative<Replay>(again));
    EXPECT_EQ(std::get<Replay>(again).poses, best.poses);
    EXPECT_EQ(std::get<Replay>(again).finishTime, best.finishTime);
    // Without --ghost a headless run shows none.
    EXPECT_FALSE(Logged(PlayFile(file, data), "ghost of the best run"));
}

TEST(ReplayRun, AReplayOfAnotherLevelOrLevelFileIsRefusedWithItsLine) {
    TempFolder tmp;
    Replay r = Steady(8);
    r.levelHash = "0000000000000000";
    ASSERT_TRUE(r.Save((tmp / "hash.replay").string(), nullptr));
    const AppRun hash = PlayFile(tmp / "hash.replay", tmp / "data");
    // A replay that can be read but does not fit the level ends with 2 and prints no result; one
    // that cannot be parsed, at the end of this test, ends with 1.
    EXPECT_EQ(hash.code, 2);
    EXPECT_TRUE(Logged(hash, "recorded on another version of the file of level index 0")) << hash.log.back();
    EXPECT_EQ(hash.result, "");

    ASSERT_TRUE(Steady(8).Save((tmp / "level.replay").string(), nullptr));
    // The file says level 0 while the options ask for 3; the mismatch is refused, neither side
    // overrules the other.
    const AppRun level = PlayFile(tmp / "level.replay", tmp / "data", false, {}, 3);
    EXPECT_EQ(level.code, 2);
    EXPECT_TRUE(Logged(level, "a replay of level index 0, not of --level 3"));

    std::ofstream(tmp / "newer.replay") << "inchworm-replay 2\nlevel 0\n";
    const AppRun newer = PlayFile(tmp / "newer.replay", tmp / "data");
    EXPECT_EQ(newer.code, 1);
    EXPECT_TRUE(Logged(newer, "unsupported version 2 (this game plays version 1)"));
}

TEST(ReplayRun, TheSameResultWithEveryAdFilledAndWithNone) {
    auto loaded = Replay::Load(std::string(INCHWORM_SOURCE_DIR) + "/assets/replays/level00.replay");
    ASSERT_TRUE(std::holds_alternative<Replay>(loaded));
    const Replay& run = std::get<Replay>(loaded);
    // Builds the settings for one play: the two calls differ in ads.fill alone, and load times of
    // 0 remove waiting. The addresses are on the local machine, so the test does not depend on a
    // network.
    auto with = [](const char* fill) {
        return std::vector<std::pair<std::string, std::string>>{
            {"ads.fill", fill}, {"ads.load.min", "0"}, {"ads.load.max", "0"},
            {"ads.settings.url", "http://127.0.0.1:9/ads/settings?package="},
            {"ads.promo.horizontal.url", "http://127.0.0.1:9/promo/horizontal.png?package="}};
    };
    const std::string filled = Play(run, with("1"));
    EXPECT_EQ(filled.rfind("result: finished", 0), 0u) << filled;
    // The whole line must match, finish time included, so ads may not shift the run by a single
    // frame.
    EXPECT_EQ(Play(run, with("0")), filled);
}

TEST(ReplayRun, ARunThatNeverStartsTimesOut) {
    // With no events nothing touches the start menu, so the level is loaded but play does not
    // begin.
    Replay r;
    r.level = 0;
    r.seed = 1;
    r.frameTimes.assign(10, 0.5f);  // then the last length on, until the game-time limit
    EXPECT_EQ(Play(r), "result: timeout");
}

}  // namespace
