// The race mode's online dress-up against every network fault, through the real lobby and race
// scenes: the player's nickname is generated, the lobby still starts a race within the request
// timeout with a generated opponent, the rematch likewise, and no frame waits on the network.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/SettingsFile.h"
#include "engine/render/SpriteSource.h"
#include "game/core/GameSettings.h"
#include "game/leaderboard/ProtocolAddress.h"
#include "game/race/MultiplayerLevel.h"
#include "game/race/PseudoMultiPlayer.h"
#include "tests/game/level/TestSprites.h"
#include "tests/game/play/LevelWorld.h"
#include "tests/support/FaultServer.h"
#include "tests/support/FrameWatch.h"
#include "tests/support/GeneratedNick.h"

using testnet::Fault;

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeout = 1s;  // the request timeout these runs set
// Past the timeout, a start may take the frames that notice the failed request and load the scene.
constexpr auto kStartSlack = 750ms;

// A nickname of the service's generator: a name of its list or letters, maybe with digits, or
// "Player" and digits.
bool IsGenerated(const std::string& name) {
    return leaderboard::IsNicknameAnswer(name) && testnet::IsGeneratedNick(name, PseudoMultiPlayer::names);
}

class RaceFaults : public testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        for (std::string n : {"ground_meadow", "grass_meadow_0", "grass_meadow_1", "grass_meadow_2", "hills_meadow", "trees_meadow"})
            AddTestSprite(n, 100, 50, 0.5f, 0, 100);
        AddTestSprite("sky_meadow", 100, 50, 50, 25, 100);
        settings = std::make_unique<engine::SettingsFile>(w.tmp / "settings.ini", GameSettings::Defaults());
        settings->Override(GameSettings::leaderboardUrl, server.BaseUrl());
        settings->Override(GameSettings::requestTimeout, "1");
        GameSettings::Install(settings.get());
    }
    void TearDown() override {
        GameSettings::Install(nullptr);
        engine::SpriteSource::Main().Clear();
        PseudoMultiPlayer::names.clear();
    }
    bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
        return watch.Until([this] { w.engine->Frame(LevelWorld::kFrame); }, done, limit);
    }
    static std::string Opponent() { return engine::PlayerPrefs::Instance().GetString(MultiplayerLevel::kOpponentKey); }
    static int OpponentScore() { return engine::PlayerPrefs::Instance().GetInt(MultiplayerLevel::kOpponentScoreKey, -1); }

    testnet::FaultServer server{GetParam()};
    LevelWorld w{{LevelWorld::ShortLevel(4, 20, 10, 0)}};
    std::unique_ptr<engine::SettingsFile> settings;
    testnet::FrameWatch watch;
};

TEST_P(RaceFaults, TheLobbyAndTheRematchStartRacesWithGeneratedNames) {
    engine::SceneManager::LoadScene("MultiplayerMenu");
    watch.Time([this] { w.engine->Frame(LevelWorld::kFrame); });
    ASSERT_TRUE(PseudoMultiPlayer::Instance());
    // The registration fails over to a generated name, which is kept.
    ASSERT_TRUE(Until([] { return !engine::PlayerPrefs::Instance().GetString(PseudoMultiPlayer::kNickKey).empty(); }));
    const std::string nick = engine::PlayerPrefs::Instance().GetString(PseudoMultiPlayer::kNickKey);
    EXPECT_TRUE(IsGenerated(nick)) << nick;
    EXPECT_EQ(PseudoMultiPlayer::Instance()->myName, nick);

    ASSERT_TRUE(w.Click("BtnPlay"));
    // The opponent is stored as the race's load begins.
    ASSERT_TRUE(Until([&] { return !Opponent().empty(); }, kTimeout + kStartSlack))
        << "the lobby started no race within the request timeout";
    ASSERT_TRUE(Until([&] { return w.SceneName() == "MultiplayerLevel"; }));
    EXPECT_TRUE(IsGenerated(Opponent())) << Opponent();
    EXPECT_GE(OpponentScore(), 0);
    EXPECT_LT(OpponentScore(), 10000);

    auto* race = engine::FindObjectOfType<MultiplayerLevel>();
    ASSERT_TRUE(race);
    engine::Ref<MultiplayerLevel> old(race);
    const auto start = std::chrono::steady_clock::now();
    race->Restart();
    ASSERT_TRUE(Until([&] { return !old; }, kTimeout + kStartSlack)) << "the rematch did not start within the request timeout";
    EXPECT_LT(std::chrono::steady_clock::now() - start, kTimeout + kStartSlack);
    EXPECT_TRUE(IsGenerated(Opponent())) << Opponent();
    EXPECT_GE(OpponentScore(), 0);
    EXPECT_LT(OpponentScore(), 10000);

    // The service's own answers: count users, each with a generated name.
    std::vector<PseudoUser> users;
    bool answered = false;
    PseudoMultiPlayer::GetRandomUsers(3, [&](const std::vector<PseudoUser>& u) {
        users = u;
        answered = true;
    });
    ASSERT_TRUE(Until([&] { return answered; }));
    ASSERT_EQ(users.size(), 3u);
    for (const PseudoUser& u : users) EXPECT_TRUE(IsGenerated(u.name)) << u.name;

    EXPECT_LT(watch.longest(), testnet::kFreezeBound) << "a frame waited on the network";
}

INSTANTIATE_TEST_SUITE_P(Network, RaceFaults, ::testing::ValuesIn(testnet::kAllFaults),
                         [](const auto& info) { return std::string(testnet::FaultName(info.param)); });

}  // namespace
