/*
 * Drives the leaderboard client frame by frame against the real services on a loopback port, a
 * scripted fake server, or a port that refuses connections. The tests choose the server before
 * they build the client, then seed the stored nickname and scores as the case needs. Answers
 * arrive from other threads and take effect while frames run, so a test waits on a visible result
 * with RunUntil and only then checks the rest. Proof that something was asked, or was not, comes
 * from the server's request record and from exact log lines.
 */
#include "engine/core/Time.h"

#include "tests/game/leaderboard/LeaderboardWorld.h"

using leaderboard::LeaderBoard;

namespace {

// The rename steps the field takes when the player ends an edit.
void Edit(engine::ui::InputField* input, const std::string& text) {
    // The order matters: ending the edit is what hands the text to validation, so the text must be
    // in place before the field is deactivated. No frame runs here, so a caution checked right
    // after Edit is the one set before an answer arrives.
    input->ActivateInputField();
    input->SetText(text);
    input->DeactivateInputField();
}

}  // namespace

// Starts with no stored nickname, so the client has to ask the server for one. The name that comes
// back must then be the same in the preferences, the client, the field's value and the shown text.
TEST_F(LeaderboardWorld, FirstStartRegistersAGeneratedNameAndReadsTheEmptyNamesScore) {
    Services& s = StartServices();
    Client c = MakeClient();
    // Both conditions are needed: the nickname can be stored before the score request has been
    // answered and logged.
    ASSERT_TRUE(RunUntil([&] { return !Nickname().empty() && s.Count("get_score") == 1; }));
    // The min keeps substr in range: a name shorter than the six letters of "Player" gives empty
    // digits and a failed check, not an exception.
    const std::string digits = Nickname().substr(std::min<size_t>(6, Nickname().size()));
    EXPECT_TRUE(Nickname().starts_with("Player") && (digits.size() == 4 || digits.size() == 5) &&
                digits.find_first_not_of("0123456789") == std::string::npos) << Nickname();
    EXPECT_EQ(c.lb->myName, Nickname());
    EXPECT_EQ(c.nick->value, Nickname());
    EXPECT_EQ(c.input->text(), Nickname());
    EXPECT_EQ(Caution(c), "(hidden)");
    EXPECT_EQ(c.lb->myScore, 0);  // the empty name was refused
    EXPECT_EQ(LogCount("Generating name"), 1);
    // The name is the server's: asking again registers nothing new.
    EXPECT_NE(s.store->Register(kGame, Nickname()), Nickname());
}

// Two runs over one preference store: the first can't reach a server and makes up a name, the
// second finds a name already stored.
TEST_F(LeaderboardWorld, RegistrationFailureStoresALocalNameAndAStoredNameIsKept) {
    UseServer(ClosedPort());
    Client c = MakeClient();
    ASSERT_TRUE(RunUntil([&] { return !Nickname().empty(); }));
    EXPECT_EQ(c.lb->myName, Nickname());
    EXPECT_EQ(c.input->text(), Nickname());
    // Destroying the engine ends the first run and leaves the pointers in c dangling until
    // MakeClient fills them again below.
    engine.reset();

    // A later run reads the stored name and its score, and registers nothing.
    Services& s = StartServices();
    // Score and nickname are both in place before the second client exists, so its first score
    // read can find 420.
    s.store->SetScore(kGame, "Keeper", 420);
    SetNickname("Keeper");
    engine = std::make_unique<engine::Engine>();
    c = MakeClient();
    // No frame has run since MakeClient, so the stored name must be shown while the client is
    // being built, without waiting for the server.
    EXPECT_EQ(c.input->text(), "Keeper");
    ASSERT_TRUE(RunUntil([&] { return c.lb->myScore == 420; }));
    EXPECT_EQ(s.Count("user"), 0);
}

TEST_F(LeaderboardWorld, ValidationWithoutStoredNicknameSaysNetworkProblemAndFinishesAtOnce) {
    UseServer(ClosedPort());
    Client c = MakeClient();
    // Clears the nickname so that validation runs with nothing stored, whatever building the
    // client did.
    SetNickname("");
    c.nick->value = "Typed";
    int finished = 0;
    // No frame runs before the check, so the callback has to come from inside Validate itself.
    c.lb->Validate(c.nick, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Caution(c), "Network problem");
    // Nothing given: nothing to check, and the callback still comes.
    c.lb->Validate(nullptr, [&] { ++finished; });
    EXPECT_EQ(finished, 2);
    // The line is logged on entry to both calls, even the one without a field.
    EXPECT_EQ(LogCount("Renaming"), 2);
}

TEST_F(LeaderboardWorld, RenameFlows) {
    Services& s = StartServices();
    // Registering the name beforehand makes the later rename to it collide.
    s.store->Register(kGame, "Taken");
    s.store->SetScore(kGame, "Me", 77);
    SetNickname("Me");
    Client c = MakeClient();
    // Waits for the opening score read, so the client holds 77 before the renames begin.
    ASSERT_TRUE(RunUntil([&] { return c.lb->myScore == 77; }));

    // The same name, or a longer stored name as the field cuts it: nothing asked.
    Edit(c.input, "Me");
    EXPECT_EQ(Caution(c), "(hidden)");
    // The stored name is 22 characters and the field holds 16, so it is cut to "Me" and 14
    // letters. The cut text differs from the stored name, yet must still count as unchanged.
    SetNickname("Me" + std::string(20, 'e'));
    c.nick->SetVal(Nickname());
    Edit(c.input, c.nick->value);
    EXPECT_EQ(c.input->text(), "Me" + std::string(14, 'e'));
    EXPECT_EQ(s.Count("change_name"), 0);
    SetNickname("Me");

    // A taken name: the server keeps the old one.
    Edit(c.input, "Taken");
    EXPECT_EQ(Caution(c), "Check name");
    // The request count alone is not enough: the server may have answered before a frame has
    // applied the answer, and only the caution's change shows that.
    ASSERT_TRUE(RunUntil([&] { return s.Count("change_name") == 1 && Caution(c) != "Check name"; }));
    EXPECT_EQ(Caution(c), "Name Taken exists. Name changed to ");
    EXPECT_EQ(c.input->text(), "Me");
    EXPECT_EQ(Nickname(), "Me");
    EXPECT_EQ(LogCount("resultName = Me"), 1);

    // A name the server refuses is no network failure: the old name stays, the caution too.
    bool finished = false;
    // Validate is called directly, not through Edit, because the caution doesn't change in this
    // case and the callback is the only sign that the answer has been handled.
    c.nick->SetVal("Bad;Name");
    c.lb->Validate(c.nick, [&] { finished = true; });
    ASSERT_TRUE(RunUntil([&] { return finished; }));
    EXPECT_EQ(Caution(c), "Check name");
    EXPECT_EQ(c.input->text(), "Me");
    EXPECT_EQ(c.lb->myName, "Me");
    EXPECT_EQ(Nickname(), "Me");

    // A free name: taken with the score.
    Edit(c.input, "Zed");
    ASSERT_TRUE(RunUntil([&] { return Nickname() == "Zed"; }));
    EXPECT_EQ(Caution(c), "(hidden)");
    EXPECT_EQ(c.lb->myName, "Zed");
    // Register returns a different name when the one asked for is occupied, so this shows that the
    // server holds "Zed" too, not just the client.
    EXPECT_NE(s.store->Register(kGame, "Zed"), "Zed");

    // A field left empty puts the name back, asking nothing.
    Edit(c.input, "");
    EXPECT_EQ(c.input->text(), "Zed");
    EXPECT_EQ(Caution(c), "(hidden)");

    // Server down: the typed name is stored and kept.
    s.Stop();
    Edit(c.input, "Offline");
    ASSERT_TRUE(RunUntil([&] { return Nickname() == "Offline"; }));
    EXPECT_EQ(c.lb->myName, "Offline");
    EXPECT_EQ(c.input->text(), "Offline");
    EXPECT_EQ(Caution(c), "(hidden)");
}

// The replies have status 200 but carry a line break inside the name, so the client has to judge
// the text and not just the status.
TEST_F(LeaderboardWorld, AnswersThatCannotBeNicknamesCountAsFailures) {
    FakeServer fake([](const std::string& action, const httplib::Request&) -> std::pair<int, std::string> {
        if (action == "user" || action == "change_name") return {200, "Evil\nName"};
        return {200, "0"};
    });
    UseServer(fake.port);
    Client c = MakeClient();
    ASSERT_TRUE(RunUntil([&] { return !Nickname().empty(); }));
    EXPECT_EQ(Nickname().find('\n'), std::string::npos);
    EXPECT_FALSE(Nickname().starts_with("Evil"));
    // The rename gets the same unusable reply, and the result is the one for a server that is
    // down: the typed name is stored.
    Edit(c.input, "Mine");
    ASSERT_TRUE(RunUntil([&] { return Nickname() == "Mine"; }));
    EXPECT_EQ(c.input->text(), "Mine");
}

// Runs one report for each reply text. Only "0" means success; another number and an empty body
// both mean failure, although the status is 200 each time.
TEST_F(LeaderboardWorld, ReportSucceedsExactlyOnZero) {
    // The handler reads this string on the server's thread, so it may change only while no report
    // is in flight. The wait at the end of each round ensures that.
    std::string answer;
    FakeServer fake([&](const std::string& action, const httplib::Request&) -> std::pair<int, std::string> {
        if (action == "add_score" || action == "set_score") return {200, answer};
        return {200, "5"};
    });
    UseServer(fake.port);
    SetNickname("Me");
    Client c = MakeClient();
    for (const auto& [reply, ok] : std::vector<std::pair<std::string, bool>>{{"0", true}, {"1", false}, {"", false}}) {
        SCOPED_TRACE(reply);
        answer = reply;
        // Clears the 5 left by the previous round, which would otherwise satisfy the wait before
        // the score had been read again.
        c.lb->myScore = 0;
        // Minus one means no callback yet, since the bool can store only 0 or 1.
        int result = -1;
        c.lb->ReportScore("Me", 10, [&](bool b) { result = b; }, false);
        ASSERT_TRUE(RunUntil([&] { return result != -1 && c.lb->myScore == 5; }));  // read again in every case
        EXPECT_EQ(result, ok);
    }
    EXPECT_EQ(LogCount("Report 10 score for Me"), 3);
}

TEST_F(LeaderboardWorld, ScoreReportsAgainstTheServer) {
    Services& s = StartServices();
    SetNickname("Me");
    s.store->SetScore(kGame, "Me", 100);
    Client c = MakeClient();
    ASSERT_TRUE(RunUntil([&] { return c.lb->myScore == 100; }));

    // Not above the score read: no request.
    c.lb->SetScore(100);
    c.lb->SetScore(3);
    // Gives a request sent by mistake a few frames to show up before the count is checked.
    Frames(5);
    EXPECT_EQ(s.Count("set_score"), 0);
    c.lb->SetScore(150);
    ASSERT_TRUE(RunUntil([&] { return c.lb->myScore == 150; }));
    // Adds to the score instead of replacing it: 150 and 7 make the 157 awaited below.
    c.lb->AddScore(7);
    ASSERT_TRUE(RunUntil([&] { return c.lb->myScore == 157; }));
    EXPECT_TRUE(RunUntil([&] { return s.Count("set_score") == 1 && s.Count("add_score") == 1; }));
}

TEST_F(LeaderboardWorld, UnreportedScoreRows) {
    std::string answer = "0";
    FakeServer fake([&](const std::string& action, const httplib::Request& req) -> std::pair<int, std::string> {
        // A report under a different name gets "?", which is not "0", so it can't pass for an
        // accepted one.
        if (action == "add_score") return {200, req.get_param_value("name") == "Me" ? answer : "?"};
        return {200, "0"};
    });
    UseServer(fake.port);
    engine::PlayerPrefs& prefs = engine::PlayerPrefs::Instance();
    // Counts from a copy of the action list taken under the server's lock, since requests are
    // recorded on another thread.
    const auto adds = [&] {
        const auto a = fake.actions();
        return std::count(a.begin(), a.end(), "add_score");
    };
    SetNickname("Me");
    Client c = MakeClient();

    // Nothing to send: no points, or no nickname.
    prefs.SetInt("UnreportedScore", 0);
    c.lb->ReportUnreportedScore();
    SetNickname("");
    prefs.SetInt("UnreportedScore", 30);
    c.lb->ReportUnreportedScore();
    Frames(10);
    EXPECT_EQ(adds(), 0);

    // Accepted: the entry loses what was sent, keeping points added meanwhile.
    SetNickname("Me");
    c.lb->ReportUnreportedScore();
    // Written before a frame can apply the answer, as if points were earned while the report of 30
    // was under way. Removing only what was sent leaves 45 - 30 = 15; resetting the entry to zero
    // would lose the new points.
    prefs.SetInt("UnreportedScore", 45);
    ASSERT_TRUE(RunUntil([&] { return prefs.GetInt("UnreportedScore") == 15; }));
    EXPECT_EQ(LogCount("OK"), 1);

    // Not accepted: "Error", always, and the entry stays.
    answer = "1";
    // With debug logging off, the "Error" line must still appear.
    c.lb->debugLog = false;
    c.lb->ReportUnreportedScore();
    ASSERT_TRUE(RunUntil([&] { return LogCount("Error") == 1; }));
    EXPECT_EQ(prefs.GetInt("UnreportedScore"), 15);
    // One report was accepted and one refused; the two calls with nothing to send added none.
    EXPECT_EQ(adds(), 2);
}

TEST_F(LeaderboardWorld, RandomPlayersTable) {
    std::string answer;
    int status = 200;
    FakeServer fake([&](const std::string& action, const httplib::Request&) -> std::pair<int, std::string> {
        if (action == "rand_name") return {status, answer};
        return {200, "0"};
    });
    UseServer(fake.port);
    SetNickname("Me");
    Client c = MakeClient();
    // Each row gives the raw answer, the number of players asked for and the names that must
    // remain. A line's name is the text before its first semicolon.
    const struct {
        const char* what;
        std::string answer;
        int count;
        std::vector<std::string> players;
    } rows[] = {
        {"fewer lines than count", "Ann;5;1\nBob;4;2", 5, {"Ann", "Bob"}},
        {"at most count lines", "Ann;5;1\nBob;4;2\nCy;3;3", 2, {"Ann", "Bob"}},
        {"an empty line drops the next one uncounted", "Ann;1;1\n\nBob;1;2\n\nCy;1;3\nDee;1;4", 3, {"Ann", "Bob"}},
        {"the dropped line is not counted", "\n\nAnn;1;1\nBob;1;2", 2, {"Ann"}},
        {"an empty first field is taken, not added", ";5;1\nBob;4;2", 2, {"Bob"}},
        {"a name only", "Ann", 1, {"Ann"}},
        {"an empty answer", "", 3, {}},
        {"CR LF line ends, an empty line among them", "Ann\r\nBob;4;2\r\n\r\nCy\r\n", 4, {"Ann", "Bob", "Cy"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        answer = r.answer;
        // The old entry must be gone afterwards, even when the answer is empty and adds no names.
        c.lb->players = {"stale"};
        const size_t before = fake.actions().size();
        c.lb->FindRandomPlayers(r.count);
        ASSERT_TRUE(RunUntil([&] { return fake.actions().size() > before; }));
        // The fake server records an action before it sends the reply, so more frames are needed
        // for the reply to arrive and be applied.
        Settle();
        EXPECT_EQ(c.lb->players, r.players);
    }
    // A failed request fills the list with generated names instead. Called without a count, it
    // makes 30.
    status = 500;
    c.lb->FindRandomPlayers();
    ASSERT_TRUE(RunUntil([&] { return c.lb->players.size() == 30; }));
    for (const std::string& p : c.lb->players) EXPECT_FALSE(p.empty());
    // Passing true takes the picked name out of the list, so 30 becomes 29.
    const std::string picked = c.lb->GetRandomName(true);
    EXPECT_EQ(c.lb->players.size(), 29u);
}

TEST_F(LeaderboardWorld, SearchWithTheServerUpAsksOneNameAtATime) {
    Services& s = StartServices();
    // Forty rivals are more than the 15 places, so the server has enough names to fill the search.
    for (int i = 0; i < 40; ++i) s.store->SetScore(kGame, "Rival" + std::to_string(i), i);
    SetNickname("Me");
    Client c = MakeClient();
    std::vector<int> found;
    std::vector<int> frames;
    // The callback receives the number of places filled so far. The frame number is kept with it,
    // to show how the finds are spread over time.
    c.lb->SearchOtherPlayers(15, [&](int n) {
        found.push_back(n);
        frames.push_back(engine::Time::frameCount());
    });
    ASSERT_TRUE(RunUntil([&] { return found.size() == 15; }));
    std::vector<int> expected(15);
    for (int i = 0; i < 15; ++i) expected[static_cast<size_t>(i)] = i + 1;
    EXPECT_EQ(found, expected);
    // Strictly rising frame numbers mean that no two places were filled in the same frame.
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_GT(frames[i], frames[i - 1]);
    // The server logs a request once answered: its last line may come after the answer.
    EXPECT_TRUE(RunUntil([&] { return s.Count("rand_name") == 15; }));
    EXPECT_EQ(s.Count("rating"), 1);
    for (const std::string& p : c.lb->players) EXPECT_TRUE(p.starts_with("Rival")) << p;
}

TEST_F(LeaderboardWorld, SearchWithTheServerDownFillsEveryPlaceAtOnce) {
    UseServer(ClosedPort());
    SetNickname("Me");
    Client c = MakeClient();
    std::vector<int> frames;
    c.lb->SearchOtherPlayers(15, [&](int) { frames.push_back(engine::Time::frameCount()); });
    ASSERT_TRUE(RunUntil([&] { return frames.size() == 15; }));
    // The first and last finds share a frame number, so the 15 places were filled together and not
    // after 15 separate failures.
    EXPECT_EQ(frames.front(), frames.back());
    EXPECT_EQ(c.lb->players.size(), 15u);
}

TEST_F(LeaderboardWorld, ServerDyingMidSearchLeavesTheRestLocal) {
    Services& s = StartServices();
    for (int i = 0; i < 40; ++i) s.store->SetScore(kGame, "Rival" + std::to_string(i), i);
    SetNickname("Me");
    Client c = MakeClient();
    std::vector<int> frames;
    c.lb->SearchOtherPlayers(15, [&](int) { frames.push_back(engine::Time::frameCount()); });
    // Stops the server after the fifth find, with ten places still open.
    ASSERT_TRUE(RunUntil([&] { return frames.size() == 5; }));
    s.Stop();
    ASSERT_TRUE(RunUntil([&] { return frames.size() == 15; }));
    // The first failed request switches the search: that place and the rest come in one frame.
    const size_t asked = c.lb->players.size() - static_cast<size_t>(std::count_if(c.lb->players.begin(), c.lb->players.end(),
        [](const std::string& p) { return !p.starts_with("Rival"); }));
    EXPECT_GE(asked, 5u);
    EXPECT_LT(asked, 15u);
    EXPECT_EQ(frames[asked], frames.back());
}

TEST_F(LeaderboardWorld, LaterCopyDestroysItselfAndHandsOverItsField) {
    UseServer(ClosedPort());
    SetNickname("Me");
    Client first = MakeClient();
    Client second = MakeClient();
    // The second copy is removed while frames run, so the object count is checked only afterwards.
    Frames(2);
    EXPECT_EQ(LeaderBoard::instance, first.lb);
    EXPECT_EQ(engine->FindObjectsOfType<LeaderBoard>().size(), 1u);
    EXPECT_EQ(first.lb->nick.get(), second.nick);
    EXPECT_EQ(second.input->text(), "Me");
    // The new field validates through the live client.
    Edit(second.input, "Me");
    EXPECT_EQ(LogCount("There is no validater"), 0);
    EXPECT_EQ(LogCount("Renaming"), 1);
}
