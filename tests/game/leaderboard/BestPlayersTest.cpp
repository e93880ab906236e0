/*
 * Runs the best players panel and the waiting screen against real HTTP servers and checks the
 * texts they show. BestPlayersWorld answers from a scripted server whose replies a test sets
 * before it shows the panel, and reads back the rows and the player's own line; one test swaps in
 * the real services. WaitingWorld builds a start scene and a lobby scene and follows the label
 * while names arrive and the lobby load is held back. Replies take real time, so the tests run
 * frames until a text or flag changes.
 */
#include "engine/core/SceneManager.h"
#include "game/leaderboard/BestPlayers.h"
#include "game/leaderboard/FirstScene.h"
#include "tests/game/leaderboard/LeaderboardWorld.h"

using leaderboard::BestPlayers;

namespace {

struct Replies {
    int topStatus = 200;
    std::string top;
    int ratingStatus = 200;
    std::string rating;
};

}  // namespace

class BestPlayersWorld : public LeaderboardWorld {
protected:
    void SetUp() override {
        LeaderboardWorld::SetUp();
        fake = std::make_unique<FakeServer>([this](const std::string& action, const httplib::Request& req) -> std::pair<int, std::string> {
            // The reply pair is built while the lock is still held, so the handler's reading of
            // the status and body is not split by another request.
            std::lock_guard lock(mutex);
            if (action == "top10") return {replies.topStatus, replies.top};
            if (action == "rating") {
                ratingName = req.get_param_value("name");
                return {replies.ratingStatus, replies.rating};
            }
            // Other actions get a harmless "0", so requests that a test is not about do not fail.
            return {200, "0"};
        });
        UseServer(fake->port);
        SetNickname("Me");
    }
    void TearDown() override {
        engine.reset();
        // The server is stopped here, while the mutex and replies its handler uses still exist.
        // They are declared after it, so plain member destruction would remove them first.
        fake.reset();
        LeaderboardWorld::TearDown();
    }

    // A panel of `rows` rows in the chosen layout, built inactive as in the scene.
    BestPlayers* Panel(bool multi, int rows) {
        engine->BeginBuild();
        engine::GameObject* panel = engine::GameObject::Create("PnlBests");
        auto* b = panel->AddComponent<BestPlayers>();
        b->useMulti = multi;
        engine::GameObject* parent = engine::GameObject::Create("Rows", panel);
        // The parent has to be set and filled with rows before the parse calls below, which look
        // for labels among its children.
        b->parent = parent;
        for (int i = 0; i < rows; ++i) {
            engine::GameObject* row = engine::GameObject::Create("Row" + std::to_string(i), parent);
            // A row in the multi layout has three labels, for position, name and score; in the
            // simple layout one label holds the whole line.
            for (int k = 0; k < (multi ? 3 : 1); ++k) engine::GameObject::Create("L", row)->AddComponent<engine::ui::Text>();
        }
        b->yourPlace = engine::GameObject::Create("YourPlace", panel)->AddComponent<engine::ui::Text>();
        if (multi) b->ParseMultiChilds();
        else b->ParseChilds();
        // Deactivated before the build ends, so that enabling the panel does not start a request
        // before the test has set its replies.
        panel->SetActive(false);
        engine->EndBuild();
        return b;
    }
    static std::vector<std::string> Rows(const BestPlayers* b) {
        std::vector<std::string> out;
        if (b->useMulti) {
            // The three labels are joined with bars so that an empty field stays visible:
            // "2.|Bob|" is a player without a score.
            for (const auto& p : b->multiPlaces) out.push_back(p.position->text() + "|" + p.name->text() + "|" + p.score->text());
        } else {
            for (const auto& p : b->places) out.push_back(p->text());
        }
        return out;
    }
    std::string Show(BestPlayers* b) {
        b->Show();
        // The waiting text must appear in the same call, before any frame has run, because the
        // wait below takes a change of this text as the sign that the result is in.
        EXPECT_EQ(b->yourPlace->text(), "Connecting to server");
        const size_t before = fake->actions().size();
        EXPECT_TRUE(RunUntil([&] { return b->yourPlace->text() != "Connecting to server"; }));
        // Two more frames let anything that follows the final text settle before the rows are
        // read.
        Frames(2);
        (void)before;
        return b->yourPlace->text();
    }
    int Asked(const std::string& action) {
        // Counts over the server's whole life, so a test that shows the panel several times sees
        // the sum.
        const auto a = fake->actions();
        return static_cast<int>(std::count(a.begin(), a.end(), action));
    }

    std::unique_ptr<FakeServer> fake;
    std::mutex mutex;
    Replies replies;
    std::string ratingName;
};

TEST_F(BestPlayersWorld, DesignerToolsFindTheRows) {
    BestPlayers* multi = Panel(true, 4);
    EXPECT_EQ(multi->multiPlaces.size(), 4u);
    EXPECT_EQ(LogCount("Added 4 elements!"), 1);
    BestPlayers* simple = Panel(false, 3);
    EXPECT_EQ(simple->places.size(), 3u);
    // A child without exactly three labels is looked at, and counted, but not added.
    engine::GameObject::Create("Spacer", multi->parent.get());
    multi->ParseMultiChilds();
    EXPECT_EQ(multi->multiPlaces.size(), 4u);
    EXPECT_EQ(LogCount("Added 5 elements!"), 1);
}

TEST_F(BestPlayersWorld, RowsInBothLayouts) {
    // Lines end at a newline and fields at a semicolon. "Bob" has no score and leaves that field
    // empty, the third field of "Cy" is dropped, and rows without a line keep only their number.
    replies.top = "Ann;900\nBob\nCy;7;extra";
    replies.rating = "12;30;ignored";
    BestPlayers* multi = Panel(true, 5);
    EXPECT_EQ(Show(multi), "12. Me\t\t30");
    EXPECT_EQ(ratingName, "Me");
    EXPECT_EQ(Rows(multi), (std::vector<std::string>{"1.|Ann|900", "2.|Bob|", "3.|Cy|7", "4.||", "5.||"}));

    multi->Hide();
    BestPlayers* simple = Panel(false, 4);
    EXPECT_EQ(Show(simple), "12. Me\t\t30");
    // A player without a score keeps the two tabs, while a row without a player is just its number
    // and a dot.
    EXPECT_EQ(Rows(simple), (std::vector<std::string>{"1. Ann\t\t900", "2. Bob\t\t", "3. Cy\t\t7", "4."}));

    // More lines than rows: the rest is ignored.
    replies.top = "A;1\nB;2\nC;3";
    BestPlayers* two = Panel(true, 2);
    Show(two);
    EXPECT_EQ(Rows(two), (std::vector<std::string>{"1.|A|1", "2.|B|2"}));
}

TEST_F(BestPlayersWorld, Failures) {
    BestPlayers* b = Panel(true, 3);
    // The best players fail: numbers only, and no rating asked.
    replies.topStatus = 503;
    // The rating is asked for only after the best players have arrived, so a failure of the first
    // request ends the whole exchange.
    EXPECT_EQ(Show(b), "Connection problem");
    EXPECT_EQ(Rows(b), (std::vector<std::string>{"1.||", "2.||", "3.||"}));
    EXPECT_EQ(Asked("rating"), 0);

    // The rating fails: the rows stay.
    replies.topStatus = 200;
    replies.top = "Ann;900";
    replies.ratingStatus = 500;
    EXPECT_EQ(Show(b), "Connection problem");
    EXPECT_EQ(Rows(b)[0], "1.|Ann|900");

    // A rating of one field.
    replies.ratingStatus = 200;
    // The request succeeds but the score is missing, which is reported as a server error and not
    // as a connection problem.
    replies.rating = "12";
    EXPECT_EQ(Show(b), "Server error");
    // The panel has been shown three times, and each showing asked for the best players once,
    // including the one that failed.
    EXPECT_EQ(Asked("top10"), 3) << ::testing::PrintToString(fake->actions());

    // Enabling shows again.
    replies.rating = "1;2";
    // Switching off and on replaces the call to Show: the waiting text is back at once and a new
    // exchange follows.
    b->gameObject()->SetActive(false);
    b->gameObject()->SetActive(true);
    EXPECT_EQ(b->yourPlace->text(), "Connecting to server");
    ASSERT_TRUE(RunUntil([&] { return b->yourPlace->text() == "1. Me\t\t2"; }));
}

TEST_F(BestPlayersWorld, AgainstTheServicesServer) {
    // The engine with its objects and the scripted server are both dropped first, so the new
    // engine starts against the real services alone.
    engine.reset();
    fake.reset();
    engine = std::make_unique<engine::Engine>();
    Services& s = StartServices();
    for (int i = 0; i < 12; ++i) s.store->SetScore(kGame, "P" + std::to_string(i), 1000 - i);
    // 995 ties with P5, whose score is 1000 - 5. Five players have more, so the rating is 6, yet
    // the list puts P5 first and "Me" lands in row 7. That pushes P8 with 992 into row 10.
    s.store->SetScore(kGame, "Me", 995);
    BestPlayers* b = Panel(true, 10);
    b->Show();
    ASSERT_TRUE(RunUntil([&] { return b->yourPlace->text() == "6. Me\t\t995"; }));
    EXPECT_EQ(Rows(b)[0], "1.|P0|1000");
    EXPECT_EQ(Rows(b)[6], "7.|Me|995");
    EXPECT_EQ(Rows(b)[9], "10.|P8|992");
}

// ---- the waiting screen

class WaitingWorld : public LeaderboardWorld {
protected:
    void SetUp() override {
        LeaderboardWorld::SetUp();
        engine::SceneManager::Register("Start", [this](engine::Scene&) { BuildScreen(); }, 1);
        // Four frames of loading keep the lobby pending long enough for a test to see "Starting"
        // before the scene changes.
        engine::SceneManager::Register("Lobby", [this](engine::Scene&) { lobbyBuilt = true; }, 4);
        SetNickname("Me");
    }
    void BuildScreen() {
        client = MakeClient();
        main = engine::GameObject::Create("PnlMain");
        bests = engine::GameObject::Create("PnlBests");
        loading = engine::GameObject::Create("PnlLoading");
        searching = engine::GameObject::Create("LblSearching", loading)->AddComponent<engine::ui::Text>();
        loading->SetActive(false);
        screen = engine::GameObject::Create("FirstScene")->AddComponent<leaderboard::FirstScene>();
        screen->pnlMain = main;
        screen->pnlBests = bests;
        screen->pnlLoading = loading;
        screen->lblSearching = searching;
    }
    // The label is destroyed with the start scene, and the checked reference turns that into a
    // readable text instead of a dead pointer.
    std::string Searching() const { return searching ? searching->text() : "(gone)"; }

    Client client;
    engine::GameObject *main = nullptr, *bests = nullptr, *loading = nullptr;
    engine::Ref<engine::ui::Text> searching;
    leaderboard::FirstScene* screen = nullptr;
    bool lobbyBuilt = false;
};

TEST_F(WaitingWorld, CountsUpToStartingAndReleasesTheLobbyAfterFifteenNamesAndItsLoad) {
    Services& s = StartServices();
    // More rivals than the fifteen names the screen asks for, so the server has enough to draw
    // from.
    for (int i = 0; i < 30; ++i) s.store->SetScore(kGame, "Rival" + std::to_string(i), i);
    engine::PlayerPrefs::Instance().SetInt("UnreportedScore", 40);
    engine->LoadScene("Start");
    Frames(2);
    // The pending score is set back to 0 once it has been reported, so a zero here means the
    // server has handled it.
    ASSERT_TRUE(RunUntil([&] { return engine::PlayerPrefs::Instance().GetInt("UnreportedScore") == 0; }));
    // Registering the same name again gives a different one because the name is already taken.
    EXPECT_NE(s.store->Register(kGame, "Me"), "Me");  // the points created the player on the server

    std::vector<std::string> shown;
    screen->Play();
    EXPECT_FALSE(main->activeSelf());
    EXPECT_FALSE(bests->activeSelf());
    EXPECT_TRUE(loading->activeSelf());
    // The player counts as the first of sixteen, which leaves fifteen names to be found.
    EXPECT_EQ(Searching(), "Waiting for other players... \t\t1/16");
    auto ao = screen->loading();
    ASSERT_TRUE(ao);
    EXPECT_FALSE(ao->allowSceneActivation);
    // The limit is in real time, not in frames, because the names come from a server running
    // beside the test; the short sleep in the loop gives it time to answer.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!lobbyBuilt && std::chrono::steady_clock::now() < end) {
        // Only changes of the text are kept, so the list reads as the sequence a player would see.
        if (shown.empty() || shown.back() != Searching()) shown.push_back(Searching());
        // Held back until the fifteenth name, however early the load is ready.
        if (LogCount("Found 15/16") == 0) {
            EXPECT_FALSE(ao->isDone);
        }
        engine->Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(lobbyBuilt);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[1], "Waiting for other players... \t\t2/16");
    EXPECT_EQ(shown.back(), "Starting");
    // The fifteenth name would make it 16/16, but the label goes to "Starting" instead and that
    // count is never displayed.
    for (const std::string& t : shown) EXPECT_EQ(t.find("16/16"), std::string::npos) << t;
    EXPECT_TRUE(RunUntil([&] { return s.Count("rand_name") == 15; }));  // logged once answered
    EXPECT_EQ(LogCount("Found 15/16"), 1);
    EXPECT_TRUE(ao->isDone);
}

TEST_F(WaitingWorld, ServerDownStartsInTheFirstFrameAndOpensOnceLoaded) {
    UseServer(ClosedPort());
    engine->LoadScene("Start");
    // The start scene loads in one frame, and the screen pointer is null until it has been built.
    Frames(1);
    screen->Play();
    auto ao = screen->loading();
    // The second condition ends the wait early if the lobby opens first, so the checks below
    // report it instead of a timeout.
    ASSERT_TRUE(RunUntil([&] { return Searching() == "Starting" || lobbyBuilt; }));
    EXPECT_EQ(Searching(), "Starting");
    EXPECT_FALSE(lobbyBuilt);  // still loading: the lobby takes four frames
    // With no server to supply names the screen stops waiting for them and allows the lobby at
    // once; only the load itself is left to finish.
    EXPECT_TRUE(ao->allowSceneActivation);
    ASSERT_TRUE(RunUntil([&] { return lobbyBuilt; }));
}

TEST_F(WaitingWorld, SceneLoadedHidesTheWaitingPanel) {
    UseServer(ClosedPort());
    engine->LoadScene("Start");
    Frames(1);
    loading->SetActive(true);
    // The event is raised by hand with the current scene, which tests the screen's listener alone,
    // without a load that would destroy the panel.
    engine::SceneManager::sceneLoaded().Invoke(engine::SceneManager::GetActiveScene());
    EXPECT_FALSE(loading->activeSelf());
}
