/*
 * Runs the analytics service against real files in a temporary folder and checks what ends up on
 * disk. The path is the same throughout: queue events with CustomEvent, or through the attribution
 * and social classes that report to the current service, call Flush, then read the file back one
 * JSON object per line. Flush has to come before the reading, because events wait in a queue with
 * a write delay. The last test also relies on static state, which it resets before and after use.
 */
#include "engine/analytics/AnalyticsService.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "TempFolder.h"
#include "engine/analytics/Attribution.h"
#include "engine/analytics/SocialService.h"

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so callers check the
// size before they index.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws on a bad line
    return out;
}

TEST(AnalyticsService, WritesOneWellFormedOwnerOnlyLinePerEvent) {
    TempFolder dir;
    const auto file = dir / engine::AnalyticsService::kFileName;
    {
        engine::AnalyticsService service(file);
        service.SetUserId("user-1");
        // The name holds quotes and a line break on purpose: an unescaped break would split the
        // event over two lines and make Lines throw.
        service.CustomEvent("LevelPassed", {{"LevelNum", int64_t{3}}, {"Name", std::string("a \"quoted\"\nname")}, {"Ok", true}});
        service.Flush();
    }
    const auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    const auto& l = lines[0];
    EXPECT_EQ(l["user"], "user-1");
    EXPECT_EQ(l["event"], "LevelPassed");
    EXPECT_TRUE(l["params"]["LevelNum"].is_number_integer());
    EXPECT_EQ(l["params"]["LevelNum"], 3);
    EXPECT_EQ(l["params"]["Name"], "a \"quoted\"\nname");
    EXPECT_FALSE(l.contains("dropped"));
    // Local time with its offset: 2026-12-25T07:15:03+01:00
    const std::string t = l["time"];
    const std::string shape = "dddd-dd-ddTdd:dd:dd+dd:dd";
    // The length must match before the loop, since the loop indexes shape with positions taken
    // from t.
    ASSERT_EQ(t.size(), shape.size()) << t;
    for (size_t i = 0; i < t.size(); ++i) {
        if (shape[i] == 'd') EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(t[i]))) << t;
        else if (shape[i] == '+') EXPECT_TRUE(t[i] == '+' || t[i] == '-') << t;
        else EXPECT_EQ(t[i], shape[i]) << t;
    }
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask strips the file type bits and leaves the permissions; 0600 is read and write for
    // the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AnalyticsService, FullQueueDropsTheOldestAndCountsItOnTheNextLine) {
    TempFolder dir;
    const auto file = dir / "a.jsonl";
    engine::AnalyticsService::Options options;
    // Room for two events and a slow writer, so a burst of 20 overflows the queue.
    options.queueCapacity = 2;
    options.writeDelay = std::chrono::milliseconds(50);
    {
        engine::AnalyticsService service(file, options);
        for (int i = 0; i < 20; ++i) {
            std::string name = "E";
            name += std::to_string(i);
            service.CustomEvent(name, {});
        }
        service.Flush();
        EXPECT_GT(service.droppedTotal(), 0u);
    }
    const auto lines = Lines(file);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back()["event"], "E19");  // the newest always survives
    uint64_t dropped = 0;
    for (const auto& l : lines)
        if (l.contains("dropped")) dropped += l["dropped"].get<uint64_t>();
    // Each event is either written or counted as dropped: with 3 lines on disk, their dropped
    // fields must add up to 17.
    EXPECT_EQ(dropped + lines.size(), 20u);
}

TEST(AnalyticsService, RotatesAtTheLimitKeepingOneOldFile) {
    TempFolder dir;
    const auto file = dir / "a.jsonl";
    {
        std::ofstream big(file, std::ios::binary);
        // Leaves the file 9 bytes short of the limit, less than one event line needs. The filler
        // is not JSON, so Lines would throw if it were still in the current file.
        big << std::string(engine::AnalyticsService::kRotateBytes - 10, 'x') << '\n';
    }
    engine::AnalyticsService service(file);
    service.CustomEvent("After", {});
    service.Flush();
    auto old = file;
    old += ".1";
    EXPECT_TRUE(std::filesystem::exists(old));
    ASSERT_EQ(Lines(file).size(), 1u);
}

TEST(AnalyticsStandIns, AttributionRecordsItsStartButNeverTheKey) {
    TempFolder dir;
    const auto file = dir / "a.jsonl";
    const std::string key = "AbCdEfGhIjKlMnOpQrStUv";
    {
        engine::AnalyticsService service(file);
        engine::AnalyticsService::SetCurrent(&service);
        engine::Attribution::Reset();
        engine::Attribution::Init(key, "AppsFlyer");  // no key given first: nothing starts
        EXPECT_FALSE(engine::Attribution::started());
        engine::Attribution::SetDeveloperKey(key);
        engine::Attribution::Init(key, "AppsFlyer");
        EXPECT_TRUE(engine::Attribution::started());
        engine::SocialService::Reset();
        engine::SocialService::Init({}, {});
        engine::SocialService::ActivateApp();
        service.Flush();
    }
    const std::string text = ReadFile(file);
    EXPECT_EQ(text.find(key), std::string::npos);
    const auto lines = Lines(file);
    // Two lines in all: the refused Init left no trace, and the two social calls together add just
    // one.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["service"], "attribution");
    EXPECT_EQ(lines[0]["event"], "init");
    EXPECT_EQ(lines[1]["service"], "social");
    engine::Attribution::Reset();
    engine::SocialService::Reset();
}

}  // namespace
