// The leaderboard client against every network fault: the nickname is generated, scores read 0, a
// report fails, a rename keeps the typed name, the search for other players fills with generated
// names, and no frame waits on the network.
#include <optional>

#include "tests/game/leaderboard/LeaderboardWorld.h"
#include "tests/support/FaultServer.h"
#include "tests/support/FrameWatch.h"
#include "tests/support/GeneratedNick.h"

using testnet::Fault;

namespace {

using namespace std::chrono_literals;

// What the local generator makes from the client's list.
bool IsLocalNick(const std::string& name) { return testnet::IsGeneratedNick(name, {"Bob", "Otto"}); }

class LeaderboardFaults : public LeaderboardWorld, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override {
        LeaderboardWorld::SetUp();
        // Stalls end at the client's own timeout, far below the server's 10 s.
        settings->Override(GameSettings::requestTimeout, "1");
    }
    bool Until(const std::function<bool()>& done) {
        return watch.Until([this] { engine->Frame(kFrame); }, done, 5s);
    }
    testnet::FrameWatch watch;
};

TEST_P(LeaderboardFaults, FallsBackToGeneratedNamesAndZeroScores) {
    testnet::FaultServer server(GetParam());
    UseServerAt(server.BaseUrl());
    Client c = MakeClient();
    ASSERT_TRUE(Until([&] { return !Nickname().empty(); }));
    EXPECT_TRUE(IsLocalNick(Nickname())) << Nickname();
    EXPECT_EQ(c.lb->myName, Nickname());
    EXPECT_EQ(c.nick->value, Nickname());

    std::optional<bool> reported;
    c.lb->ReportScore(c.lb->myName, 10, [&](bool ok) { reported = ok; }, false);
    ASSERT_TRUE(Until([&] { return reported.has_value(); }));
    EXPECT_FALSE(*reported);
    EXPECT_EQ(c.lb->myScore, 0);

    c.input->ActivateInputField();
    c.input->SetText("Typed");
    c.input->DeactivateInputField();
    EXPECT_EQ(Caution(c), "Check name");
    ASSERT_TRUE(Until([&] { return Caution(c) != "Check name"; }));
    EXPECT_EQ(Caution(c), "(hidden)");
    EXPECT_EQ(Nickname(), "Typed");
    EXPECT_EQ(c.nick->value, "Typed");

    int found = 0;
    c.lb->SearchOtherPlayers(3, [&](int n) { found = n; });
    ASSERT_TRUE(Until([&] { return found == 3; }));
    ASSERT_EQ(c.lb->players.size(), 3u);
    for (const std::string& name : c.lb->players) EXPECT_TRUE(IsLocalNick(name)) << name;

    EXPECT_EQ(c.lb->myScore, 0);
    EXPECT_LT(watch.longest(), testnet::kFreezeBound) << "a frame waited on the network";
    if (GetParam() != Fault::Refuse) {
        EXPECT_GT(server.requests(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Network, LeaderboardFaults, ::testing::ValuesIn(testnet::kAllFaults),
                         [](const auto& info) { return std::string(testnet::FaultName(info.param)); });

}  // namespace
