// The simulated multiplayer service against the real services server (and a small server for
// answers the real one never gives): the registration and its storage, renames, random users and
// their fallbacks, the operations that never answer, and which instance is reachable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/race/PseudoMultiPlayer.h"
#include "tests/game/leaderboard/LeaderboardWorld.h"

namespace {

// Extends LeaderboardWorld with a lobby made of a nickname field and the service, wired to each
// other. Requests answer through callbacks, so a test starts one and runs frames with RunUntil
// until the answer has arrived. The player's name is read back from three places that have to
// agree: the service's myName, the field and PlayerPrefs.
class PseudoMultiPlayerTest : public LeaderboardWorld {
protected:
    void TearDown() override {
        // names is static and would carry the list set by one test into the next.
        PseudoMultiPlayer::names.clear();
        LeaderboardWorld::TearDown();
    }
    // Holds plain pointers to objects the engine destroys: once the service or the field is gone,
    // its member here must not be followed.
    struct Lobby {
        PseudoMultiPlayer* service = nullptr;
        Client field;
    };
    // The field and the service, wired as the lobby does: the service is created last, set up.
    Lobby MakeLobby() {
        Lobby l;
        engine->BeginBuild();
        engine::GameObject* fieldObject = engine::GameObject::Create("InpNick");
        l.field.input = fieldObject->AddComponent<engine::ui::InputField>();
        l.field.input->textComponent = engine::GameObject::Create("InpNickText", fieldObject)->AddComponent<engine::ui::Text>();
        l.field.caution = engine::GameObject::Create("LblCaution")->AddComponent<engine::ui::Text>();
        l.field.nick = fieldObject->AddComponent<leaderboard::NickInputField>();
        l.field.nick->inpField = l.field.input;
        l.field.nick->lblCaution = l.field.caution;
        l.field.nick->maxChars = 12;
        engine::GameObject* o = engine::GameObject::Create("PseudoMultiPlayer");
        // The object stays inactive while nick and validator are set and is switched on as the
        // last step before EndBuild, so both links exist when the service becomes active.
        o->SetActive(false);
        l.service = o->AddComponent<PseudoMultiPlayer>();
        l.service->nick = l.field.nick;
        l.field.nick->validator = o;
        o->SetActive(true);
        engine->EndBuild();
        return l;
    }
    // An empty string means that no name has been stored yet; tests wait on that.
    static std::string Stored() { return engine::PlayerPrefs::Instance().GetString(PseudoMultiPlayer::kNickKey); }
    // Types into the field and ends the edit, as the player does.
    void Rename(Lobby& l, const std::string& name) {
        l.field.input->SetText(name);
        l.field.input->onEndEdit.Invoke(name);
    }
    // Turns the callback into a return value by running frames until it has come. EXPECT is used
    // because gtest's ASSERT macros return without a value and cannot stand in a function that
    // returns one.
    std::vector<PseudoUser> Users(int count) {
        std::vector<PseudoUser> got;
        bool done = false;
        PseudoMultiPlayer::GetRandomUsers(count, [&](const std::vector<PseudoUser>& u) {
            got = u;
            done = true;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }));
        return got;
    }
};

TEST_F(PseudoMultiPlayerTest, FirstVisitRegistersAPlayerNumberAndStoresTheAnswer) {
    Services& s = StartServices();
    Lobby l = MakeLobby();
    EXPECT_EQ(Caution(l.field), "Please wait...");
    ASSERT_TRUE(RunUntil([&] { return !l.service->myName.empty(); }));
    const std::string& name = l.service->myName;
    ASSERT_EQ(name.rfind("Player", 0), 0u) << name;
    const std::string digits = name.substr(6);
    // Checked with ASSERT before std::stoi, which throws on text that does not begin with a
    // number.
    ASSERT_TRUE(!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) << name;
    EXPECT_GE(std::stoi(digits), 1000);
    EXPECT_LE(std::stoi(digits), 99999);
    // The range check alone would let Player01234 through, since stoi reads 01234 as 1234.
    EXPECT_NE(digits.front(), '0');
    EXPECT_EQ(Stored(), l.service->myName);
    EXPECT_EQ(l.field.nick->value, l.service->myName);
    EXPECT_EQ(Caution(l.field), "(hidden)");
    // The server logs a request after answering it.
    EXPECT_TRUE(RunUntil([&] { return s.Count("user") == 1; }));
    EXPECT_EQ(s.store->Score(kGame, l.service->myName), 0);
    // The next visit takes the stored name and asks nothing.
    l.service->gameObject()->SetActive(false);
    engine::Destroy(l.service->gameObject());
    Frames(1);
    Lobby again = MakeLobby();
    EXPECT_EQ(again.service->myName, Stored());
    EXPECT_EQ(again.field.nick->value, Stored());
    Frames(5);
    EXPECT_EQ(s.Count("user"), 1);
}

TEST_F(PseudoMultiPlayerTest, RenamesToAFreeATakenAndARefusedNameAndWithTheServerDown) {
    Services& s = StartServices();
    s.store->Register(kGame, "Taken");
    // With a stored name the lobby asks for no registration. The same name goes into the server's
    // store, so that the rename has an entry to start from.
    engine::PlayerPrefs::Instance().SetString(PseudoMultiPlayer::kNickKey, "Me");
    s.store->Register(kGame, "Me");
    Lobby l = MakeLobby();
    Frames(1);

    Rename(l, "Free");
    EXPECT_EQ(Caution(l.field), "Check name");
    ASSERT_TRUE(RunUntil([&] { return l.service->myName == "Free"; }));
    EXPECT_EQ(Caution(l.field), "(hidden)");
    EXPECT_EQ(Stored(), "Free");

    Rename(l, "Taken");
    ASSERT_TRUE(RunUntil([&] { return Caution(l.field) != "Check name"; }));
    EXPECT_EQ(Caution(l.field), "Name Taken exists. Name changed to ");
    EXPECT_EQ(l.field.nick->value, "Free");
    EXPECT_EQ(l.service->myName, "Free");

    // The server refuses names with ";": no network failure, so the old name stays.
    Rename(l, "a;b");
    // Counts Free, Taken and this one. The two frames after it let a late change show before the
    // old name is checked.
    ASSERT_TRUE(RunUntil([&] { return s.Count("change_name") == 3 && l.field.nick->value == "Free"; }));
    Frames(2);
    EXPECT_EQ(l.service->myName, "Free");
    EXPECT_EQ(Stored(), "Free");
    EXPECT_EQ(Caution(l.field), "Check name");

    // With the server down the typed name is kept.
    s.Stop();
    UseServer(ClosedPort());
    // The running service has its own url member, so it is pointed at a closed port as well.
    l.service->url = "http://127.0.0.1:" + std::to_string(ClosedPort()) + leaderboard::kEndpoint;
    Rename(l, "Offline");
    ASSERT_TRUE(RunUntil([&] { return l.service->myName == "Offline"; }));
    EXPECT_EQ(Stored(), "Offline");
    EXPECT_EQ(Caution(l.field), "(hidden)");
}

TEST_F(PseudoMultiPlayerTest, RandomUsersFromTheAnswerLines) {
    // answer and status are captured by reference, so the loop changes the replies without a new
    // server. They are declared before fake and thus outlive it.
    std::string answer;
    int status = 200;
    FakeServer fake([&](const std::string& action, const httplib::Request&) -> std::pair<int, std::string> {
        if (action == "user") return {200, "Me"};
        return {status, answer};
    });
    UseServer(fake.port);
    Lobby l = MakeLobby();
    ASSERT_TRUE(RunUntil([&] { return l.service->myName == "Me"; }));
    PseudoMultiPlayer::names = {"Otto"};
    // One answer and the users expected from it. names, scores and positions run in parallel;
    // empty names mean that the answer yields no user.
    struct Case {
        const char* what;
        std::string text;
        int count;
        std::vector<std::string> names;
        std::vector<int> scores;     // kRandom: drawn from 0..9999
        std::vector<int> positions;  // kRandom: drawn from 0..999
    };
    // Marks a value to be checked by range. It has to differ from the numbers the rows expect, the
    // lowest of which is -12.
    constexpr int kRandom = -100000;
    // A missing field is drawn at random, while one that is present but unreadable becomes 0: Bob
    // has neither number, Cid's "lots" gives 0, and 2147483648, one above the largest 32-bit int,
    // gives 0 too. count limits the lines used, so the nameless line before Kim uses up the count
    // of 1 and Kim is not reached. A short answer is not filled up: five asked for and two named
    // lines give two users.
    const Case cases[] = {
        {"three fields", "Ann;1500;7", 1, {"Ann"}, {1500}, {7}},
        {"a name only", "Bob", 1, {"Bob"}, {kRandom}, {kRandom}},
        {"a score that is no number", "Cid;lots;3", 1, {"Cid"}, {0}, {3}},
        {"signs, blanks, overflow", "Dee; -12 ;+4\nEve;2147483648;x", 2, {"Dee", "Eve"}, {-12, 0}, {4, 0}},
        {"empty lines and a trailing line feed", "\nFay;1;1\n\nGil;2;2\n", 5, {"Fay", "Gil"}, {1, 2}, {1, 2}},
        {"count 1 over three lines", "Hal;5;5\nIda;6;6\nJon;7;7", 1, {"Hal"}, {5}, {5}},
        {"an empty name counts as taken", ";9;9\nKim;8;8", 1, {}, {}, {}},
        {"CR LF line ends", "Lou\r\nMax;3;4\r\n\r\nNed\r\n", 5, {"Lou", "Max", "Ned"}, {kRandom, 3, kRandom}, {kRandom, 4, kRandom}},
    };
    for (const Case& c : cases) {
        answer = c.text;
        std::vector<PseudoUser> users = Users(c.count);
        if (c.names.empty()) {
            // No user: made up instead, as for a failed request.
            EXPECT_EQ(static_cast<int>(users.size()), c.count) << c.what;
            continue;
        }
        ASSERT_EQ(users.size(), c.names.size()) << c.what;
        for (size_t i = 0; i < users.size(); ++i) {
            EXPECT_EQ(users[i].name, c.names[i]) << c.what;
            if (c.scores[i] != kRandom) EXPECT_EQ(users[i].score, c.scores[i]) << c.what;
            else EXPECT_TRUE(users[i].score >= 0 && users[i].score < 10000) << c.what;
            if (c.positions[i] != kRandom) EXPECT_EQ(users[i].position, c.positions[i]) << c.what;
            else EXPECT_TRUE(users[i].position >= 0 && users[i].position < 1000) << c.what;
        }
    }
    EXPECT_GE(LogCount("Found 3 lines"), 1);
    // An empty successful answer and a failure both give `count` users made up here.
    answer = "";
    EXPECT_EQ(Users(3).size(), 3u);
    status = 500;
    // The body is well formed, so a name other than Lee shows that the failed status outweighs it.
    answer = "Lee;1;1";
    const std::vector<PseudoUser> made = Users(2);
    ASSERT_EQ(made.size(), 2u);
    for (const PseudoUser& u : made) {
        EXPECT_FALSE(u.name.empty());
        EXPECT_NE(u.name, "Lee");
    }
    // A line whose name could not be a nickname counts as an empty name.
    status = 200;
    answer = std::string("Bad\x01Name;1;1\nMia;2;2");
    const std::vector<PseudoUser> clean = Users(2);
    // The refused line uses one of the two places, and as one user is left nothing is made up to
    // fill the gap.
    ASSERT_EQ(clean.size(), 1u);
    EXPECT_EQ(clean[0].name, "Mia");
}

TEST_F(PseudoMultiPlayerTest, AnswersThatCannotBeNicknamesAreFailures) {
    FakeServer fake([](const std::string& action, const httplib::Request&) -> std::pair<int, std::string> {
        // 40 characters, above the 32 code points checked below, so the registration counts as
        // failed and a name is made up.
        if (action == "user") return {200, std::string(40, 'x')};
        return {200, "two\nlines"};
    });
    UseServer(fake.port);
    Lobby l = MakeLobby();
    ASSERT_TRUE(RunUntil([&] { return !l.service->myName.empty(); }));
    EXPECT_LE(leaderboard::CodePointCount(l.service->myName), 32);
    EXPECT_NE(l.service->myName, std::string(40, 'x'));
    // A start value that differs from the expected answer keeps "not called yet" apart from the
    // empty string that reports failure.
    std::string renamed = "?";
    PseudoMultiPlayer::ChangeName(l.service->myName, "New", [&](const std::string& s) { renamed = s; });
    ASSERT_TRUE(RunUntil([&] { return renamed != "?"; }));
    EXPECT_EQ(renamed, "");
}

TEST_F(PseudoMultiPlayerTest, ScoresAndInfoNeverAskAndOnlyReportScoreAnswers) {
    Services& s = StartServices();
    Lobby l = MakeLobby();
    ASSERT_TRUE(RunUntil([&] { return !l.service->myName.empty(); }));
    int calls = 0;
    std::string reported = "?";
    PseudoMultiPlayer::ReportScore("Me", 5, [&](const std::string& t) { reported = t; });
    // Checked before a frame has run: ReportScore has to call back within the call itself.
    EXPECT_EQ(reported, "");
    PseudoMultiPlayer::GetUserInfo("Me", [&](const PseudoUser&) { ++calls; });
    PseudoMultiPlayer::GetTopUsers(10, [&](const std::vector<PseudoUser>&) { ++calls; });
    Frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.Count("get_score") + s.Count("top10") + s.Count("set_score"), 0);
}

TEST_F(PseudoMultiPlayerTest, ANewerInstanceTakesOverAndARegistrationAnsweringLateIsKept) {
    Services& s = StartServices();
    Lobby first = MakeLobby();
    engine::Ref<engine::GameObject> older(first.service->gameObject());
    // The lobby goes before the registration answers: the field is gone, the name is kept.
    engine::DestroyImmediate(first.field.nick->gameObject());
    ASSERT_TRUE(RunUntil([&] { return !Stored().empty(); }));
    EXPECT_EQ(first.service->myName, Stored());
    EXPECT_TRUE(RunUntil([&] { return s.Count("user") == 1; }));

    Lobby second = MakeLobby();
    Frames(1);
    EXPECT_FALSE(older) << "the older service survived";
    // false asks for the present instance without creating one, as the nullptr check further down
    // shows.
    EXPECT_EQ(PseudoMultiPlayer::Instance(false), second.service);
    EXPECT_EQ(second.service->myName, Stored());
    // With no instance at all, a static operation makes one.
    engine::DestroyImmediate(second.service->gameObject());
    EXPECT_EQ(PseudoMultiPlayer::Instance(false), nullptr);
    EXPECT_EQ(Users(1).size(), 1u);
    EXPECT_NE(PseudoMultiPlayer::Instance(false), nullptr);
}

}  // namespace
