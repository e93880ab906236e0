/*
 * Checks analytics events as they end up on disk: a test starts the sender, sends events, flushes
 * the service and parses its file line by line as JSON. AnalyticsWorld keeps that file in the
 * world's temporary folder and makes its service the current one for as long as the world lives.
 * The later tests start the attribution and social components, look for a developer key in the log
 * and the files, and watch the game's time scale. Attribution and SocialService keep static state
 * that outlasts a world, so it is reset by hand.
 */
#include "game/ads/Analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "AdsWorld.h"
#include "engine/analytics/Attribution.h"
#include "engine/core/GameObject.h"
#include "game/ads/AppsFlyerInit.h"
#include "game/ads/FBInit.h"
#include "engine/analytics/SocialService.h"

namespace {

struct AnalyticsWorld : AdsWorld {
    // The base class is built first, so `tmp` exists when the service takes its path. The
    // destructor clears the current pointer before the service itself is destroyed.
    AnalyticsWorld() : service(tmp / engine::AnalyticsService::kFileName) { engine::AnalyticsService::SetCurrent(&service); }
    ~AnalyticsWorld() { engine::AnalyticsService::SetCurrent(nullptr); }
    std::vector<nlohmann::json> Lines() {
        // Events still held in memory would be missing from the file without this flush. A line
        // that is not valid JSON makes the parser throw, which fails the test.
        service.Flush();
        std::vector<nlohmann::json> out;
        std::ifstream in(service.path());
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    void StartAnalytics() {
        engine::GameObject::Create("Analytics")->AddComponent<Analytics>();
        Run(kFrame);
    }
    engine::AnalyticsService service;
};

TEST(Analytics, FirstLaunchIsSentOnceOverTwoStarts) {
    AnalyticsWorld w;
    w.StartAnalytics();
    auto lines = w.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "FirstLaunch");
    const auto& p = lines[0]["params"];
    EXPECT_EQ(p["UserId"], engine::Platform::DeviceUniqueIdentifier());
    EXPECT_EQ(lines[0]["user"], engine::Platform::DeviceUniqueIdentifier());
    EXPECT_TRUE(p["GraphicMemory"].is_number_integer());
    EXPECT_TRUE(p["SystemMemoty"].is_number_integer());
    EXPECT_EQ(p["Build"], Analytics::sBuildNumber);
    // This stored flag is what keeps the second start below silent.
    EXPECT_EQ(w.store->GetInt("FirstLaunch", 0), 1);
    // The device identifier belongs in the event file, but it must not appear in any log line.
    for (const auto& l : w.log) EXPECT_EQ(l.find(engine::Platform::DeviceUniqueIdentifier()), std::string::npos) << l;

    engine::SceneManager::LoadScene("Menu");  // a later start of the game: a new sender
    w.Run(kFrame);
    // A sender that outlived the scene change is removed by hand, so the next start has a single
    // new sender over the same store and the same file.
    for (auto* a : engine::FindObjectsOfType<Analytics>()) engine::Destroy(a->gameObject());
    w.Run(kFrame);
    w.StartAnalytics();
    EXPECT_EQ(w.Lines().size(), 1u);
}

TEST(Analytics, SendEventRows) {
    AnalyticsWorld w;
    // With the flag already set no FirstLaunch is written, so lines[0] is the first event this
    // test sends.
    w.store->SetInt("FirstLaunch", 1);
    w.StartAnalytics();
    // Parameters are read as name and value pairs. "Unpaired" has no value after it and is
    // dropped, while the pair before it stays.
    Analytics::SendEvent("LevelPassed", {"LevelNum", 3, "Unpaired"});
    // An event without a name writes no line, which is why four sends give three lines.
    Analytics::SendEvent("", {"LevelNum", 3});
    // After the pair "A", 1 the next name would be the number 2. Reading stops there, so "B" is
    // lost too, although its own pair is well formed.
    Analytics::SendEvent("Cut", {"A", 1, 2, 3, "B", 4});
    Analytics::SendEvent("Mixed", {"Text", "t", "Real", 2.5, "Flag", true, "Build", 99});
    const auto lines = w.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["params"], (nlohmann::json{{"LevelNum", 3}, {"Build", Analytics::sBuildNumber}}));
    EXPECT_EQ(lines[1]["params"], (nlohmann::json{{"A", 1}, {"Build", Analytics::sBuildNumber}}));
    EXPECT_EQ(lines[2]["params"]["Text"], "t");
    EXPECT_EQ(lines[2]["params"]["Build"], Analytics::sBuildNumber);  // the caller's "Build" is replaced
    EXPECT_EQ(w.LogCountPrefix("Analytics: the event \"Mixed\" names its own \"Build\""), 1);
}

TEST(AppsFlyerInit, TheDeveloperKeyReachesNoFileAndNoLog) {
    const std::string key = "Zq8Rk2Lm5Np7Tv9Wx3Yb4C";
    {
        AnalyticsWorld w;
        engine::Attribution::Reset();
        w.StartAnalytics();
        auto* init = engine::GameObject::Create("AppsFlyerObject")->AddComponent<AppsFlyerInit>();
        // Set after the component is added but before the next frame, in which the component
        // starts and reads it.
        init->devKey = key;
        engine::GameObject::Create("FB")->AddComponent<FBInit>();
        w.Run(kFrame);
        EXPECT_TRUE(engine::Attribution::started());
        EXPECT_EQ(engine::Attribution::callbackObject(), "AppsFlyerObject");
        const auto lines = w.Lines();
        ASSERT_EQ(lines.size(), 3u);
        std::set<std::string> services = {lines[1]["service"], lines[2]["service"]};
        EXPECT_EQ(services, (std::set<std::string>{"attribution", "social"}));
        for (const auto& l : w.log) EXPECT_EQ(l.find(key), std::string::npos);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(w.tmp.path()))
            if (entry.is_regular_file()) {
                EXPECT_EQ(ReadFile(entry.path()).find(key), std::string::npos) << entry.path();
            }
    }
    // Each row breaks one rule: empty, too short, the right length of 22 with a character that is
    // neither letter nor digit, and one character too long.
    for (const char* bad : {"", "short", "Zq8Rk2Lm5Np7Tv9Wx3Yb4!", "Zq8Rk2Lm5Np7Tv9Wx3Yb4CD"}) {
        AnalyticsWorld w;
        engine::Attribution::Reset();
        auto* init = engine::GameObject::Create("AppsFlyerObject")->AddComponent<AppsFlyerInit>();
        init->devKey = bad;
        w.Run(kFrame);
        EXPECT_FALSE(engine::Attribution::started()) << bad;
        EXPECT_EQ(w.LogCount(AppsFlyerInit::kNoKeyLog), 1);
    }
    engine::Attribution::Reset();
}

TEST(FBInit, TheLibrarysScreensStopTheGamesTime) {
    AnalyticsWorld w;
    engine::SocialService::Reset();
    engine::GameObject::Create("FB")->AddComponent<FBInit>();
    // No frame runs in this test, so FBInit must have hooked in while it was being added, and the
    // time scale must change within the call.
    engine::SocialService::SetGameShown(false);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    engine::SocialService::SetGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    engine::SocialService::Reset();
}

}  // namespace
