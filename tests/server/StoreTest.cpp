#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "PostgresServer.h"
#include "ServicesFixture.h"

namespace {

using services::LeaderboardStore;
using services::PlayerEntry;

// What a game's list must answer: players in registration order with their scores.
struct Model {
  std::vector<std::pair<std::string, std::int64_t>> players;

  std::pair<std::string, std::int64_t>* Find(const std::string& name) {
    const auto it = std::find_if(players.begin(), players.end(), [&](const auto& p) { return p.first == name; });
    return it == players.end() ? nullptr : &*it;
  }
  std::int64_t PlaceOf(std::int64_t score) const {
    return 1 + std::count_if(players.begin(), players.end(), [&](const auto& p) { return p.second > score; });
  }
};

void ExpectAnswers(LeaderboardStore& store, const std::string& game, const Model& m) {
  ASSERT_EQ(store.PlayerCount(game), static_cast<std::int64_t>(m.players.size())) << game;
  for (const auto& [name, score] : m.players) {
    EXPECT_EQ(store.Score(game, name), score) << name;
    const PlayerEntry r = store.Rating(game, name);
    EXPECT_EQ(r.place, m.PlaceOf(score)) << name;
    EXPECT_EQ(r.score, score) << name;
  }
  EXPECT_EQ(store.Rating(game, "Nobody").place, m.PlaceOf(0));

  auto best = m.players;
  std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  best.resize(std::min<std::size_t>(best.size(), 10));
  std::vector<std::pair<std::string, std::int64_t>> top;
  for (const auto& e : store.Top(game, 10)) top.emplace_back(e.name, e.score);
  EXPECT_EQ(top, best) << game;

  const auto all = store.RandomPlayers(game, "", 100);  // the lists here stay under 100 players
  EXPECT_EQ(all.size(), m.players.size());
  for (const auto& e : all) {
    const auto it = std::find_if(m.players.begin(), m.players.end(), [&](const auto& p) { return p.first == e.name; });
    ASSERT_NE(it, m.players.end()) << e.name;
    EXPECT_EQ(e.score, it->second) << e.name;
    EXPECT_EQ(e.place, m.PlaceOf(e.score)) << e.name;
  }
}

class Store : public EachStoreFixture {
 protected:
  void Reopen() {
    store.reset();
    store = OpenStore();
  }
  void ExpectAnswers(const std::string& game, const Model& m) { ::ExpectAnswers(*store, game, m); }
  // Runs SQL on the database directly, with the store closed.
  void Sql(const std::string& sql) {
    store.reset();
    if (GetParam() == StoreKind::kPostgres) {
      PostgresServer::Execute(address, sql);
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(address.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
};

// The SQLite file's own rules.
class SqliteFile : public ServicesFixture {};

// Random interleaved registrations, renames, sets and additions over two game keys, with scores in
// a narrow range so ties are common: every answer matches the model after each step, and a store
// reopened on the same file answers the same, also after further writes.
TEST_P(Store, AnswersFollowEveryWriteAndSurviveAReopen) {
  std::mt19937 rng(7);
  auto draw = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::map<std::string, Model> models{{"A", {}}, {"B", {}}};

  auto step = [&] {
    const std::string game = draw(0, 3) == 0 ? "B" : "A";
    Model& m = models[game];
    const std::string name = "N" + std::to_string(draw(0, 24));
    switch (draw(0, 4)) {
      case 0: {
        const int score = draw(-3, 3) * 700;  // ties, and moves across the database's bands of 1,024
        store->SetScore(game, name, score);
        if (auto* p = m.Find(name)) p->second = score; else m.players.emplace_back(name, score);
        break;
      }
      case 1: {
        const int points = draw(-2, 2);
        ASSERT_TRUE(store->AddScore(game, name, points));
        if (auto* p = m.Find(name)) p->second += points; else m.players.emplace_back(name, points);
        break;
      }
      case 2: {
        const std::string newName = "N" + std::to_string(draw(0, 24));
        const std::string held = store->ChangeName(game, name, newName);
        auto* from = m.Find(name);
        auto* to = m.Find(newName);
        if (to) {
          EXPECT_EQ(held, to == from ? newName : name);
        } else {
          EXPECT_EQ(held, newName);
          if (from) from->first = newName; else m.players.emplace_back(newName, 0);
        }
        break;
      }
      case 3: {
        const std::string got = store->Register(game, name);
        EXPECT_TRUE(got.starts_with(name)) << got;
        EXPECT_TRUE(got == name || m.Find(name)) << "a free name is given as asked";
        ASSERT_EQ(m.Find(got), nullptr) << got << " handed out twice";
        m.players.emplace_back(got, 0);
        break;
      }
      case 4: {
        // Near the top of the range an addition may be refused, and then changes nothing.
        store->SetScore(game, name, std::numeric_limits<std::int32_t>::max() - 1);
        if (auto* p = m.Find(name)) p->second = std::numeric_limits<std::int32_t>::max() - 1;
        else m.players.emplace_back(name, std::numeric_limits<std::int32_t>::max() - 1);
        ASSERT_FALSE(store->AddScore(game, name, 2));
        store->SetScore(game, name, draw(-3, 3));
        m.Find(name)->second = store->Score(game, name);
        break;
      }
    }
  };

  for (int i = 0; i < 300; ++i) {
    ASSERT_NO_FATAL_FAILURE(step());
    for (const auto& [game, m] : models) ASSERT_NO_FATAL_FAILURE(ExpectAnswers(game, m));
  }
  for (int round = 0; round < 2; ++round) {
    Reopen();
    for (const auto& [game, m] : models) ASSERT_NO_FATAL_FAILURE(ExpectAnswers(game, m));
    for (int i = 0; i < 50; ++i) ASSERT_NO_FATAL_FAILURE(step());
  }
  Reopen();
  for (const auto& [game, m] : models) ASSERT_NO_FATAL_FAILURE(ExpectAnswers(game, m));
}

// Picks over a list large enough to be drawn at random (not shuffled whole), asked by no one, by
// its first, a middle and its last player: every other player is offered about equally often, the
// one asking never, and no one twice in one answer.
TEST_P(Store, RandomPlayersAreUniformAndSkipTheOneAsking) {
  constexpr int kPlayers = 40, kCount = 3, kCalls = 1500;
  for (int i = 0; i < kPlayers; ++i) store->SetScore("U", "P" + std::to_string(i), i * 97);
  for (const std::string asking : {"", "P0", "P17", "P39"}) {
    std::map<std::string, int> offered;
    for (int call = 0; call < kCalls; ++call) {
      const auto picked = store->RandomPlayers("U", asking, kCount);
      ASSERT_EQ(picked.size(), static_cast<std::size_t>(kCount));
      std::set<std::string> once;
      for (const auto& e : picked) {
        ASSERT_NE(e.name, asking);
        ASSERT_TRUE(once.insert(e.name).second) << e.name << " twice";
        ++offered[e.name];
      }
    }
    const int others = asking.empty() ? kPlayers : kPlayers - 1;
    ASSERT_EQ(static_cast<int>(offered.size()), others) << "asked by " << asking;
    // About 115 each (or 112), give or take 11: six of those either way.
    for (const auto& [name, times] : offered) EXPECT_TRUE(times > 50 && times < 180) << name << " " << times;
  }
}

// The file refuses some writes (triggers stand in for a failing disk): each failure is reported and
// leaves every answer, and the numbering of later players, as before.
TEST_P(Store, AFailedWriteChangesNothing) {
  store->SetScore("G", "Ann", 10);
  store->SetScore("G", "Bob", 20);
  if (GetParam() == StoreKind::kSqlite) {
    Sql("CREATE TRIGGER refuse_insert BEFORE INSERT ON players WHEN NEW.name = 'Boom'"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON players WHEN NEW.name = 'Boom' OR NEW.score = 666"
        " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  } else {
    Sql("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$"
        " BEGIN IF NEW.name = 'Boom' OR NEW.score = 666 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$;"
        "CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON players FOR EACH ROW EXECUTE FUNCTION refuse();");
  }
  Reopen();
  EXPECT_THROW(store->Register("G", "Boom"), std::runtime_error);
  EXPECT_THROW(store->SetScore("G", "Boom", 1), std::runtime_error);
  EXPECT_THROW(store->AddScore("G", "Boom", 1), std::runtime_error);
  EXPECT_THROW(store->SetScore("G", "Ann", 666), std::runtime_error);
  EXPECT_THROW(store->AddScore("G", "Ann", 656), std::runtime_error);
  EXPECT_THROW(store->ChangeName("G", "Ann", "Boom"), std::runtime_error);
  EXPECT_THROW(store->ChangeName("G", "Ghost", "Boom"), std::runtime_error);

  Model m{{{"Ann", 10}, {"Bob", 20}}};
  ExpectAnswers("G", m);
  EXPECT_EQ(store->Score("G", "Boom"), 0);
  EXPECT_EQ(store->Register("G", "Cid"), "Cid");
  m.players.emplace_back("Cid", 0);
  Reopen();
  ExpectAnswers("G", m);
}

TEST_F(SqliteFile, IsHeldByOneStoreAtATime) {
  store->SetScore("G", "Ann", 5);
  EXPECT_THROW(OpenStore(), std::runtime_error);
  store->SetScore("G", "Bob", 7);  // the first store is unharmed
  store.reset();
  store = OpenStore();
  ExpectAnswers(*store, "G", Model{{{"Ann", 5}, {"Bob", 7}}});
}

TEST_F(SqliteFile, WithBrokenPlayerNumbersIsRefused) {
  store->SetScore("G", "Ann", 5);
  store->SetScore("G", "Bob", 7);
  store.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(address.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE players SET seq = 9 WHERE name = 'Bob'", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_THROW(OpenStore(), std::runtime_error);
}

// A database written by a server before the score bands gets them at the next start: the places
// count every player, also after further writes.
class PostgresDatabase : public ServicesFixture {
 protected:
  StoreKind Kind() const override { return StoreKind::kPostgres; }
};

TEST_F(PostgresDatabase, FromBeforeTheScoreBandsIsUpgraded) {
  Model m;
  for (int i = 0; i < 40; ++i) {
    const std::string name = std::string("P").append(std::to_string(i));
    const int score = (i % 7 - 3) * 900;
    store->SetScore("G", name, score);
    m.players.emplace_back(name, score);
  }
  store.reset();
  PostgresServer::Execute(address,
                          "DROP TRIGGER players_keep_bands ON players; DROP FUNCTION players_keep_bands();"
                          " DROP TABLE score_bands; UPDATE schema_version SET version = 1");
  store = OpenStore();
  ExpectAnswers(*store, "G", m);
  store->SetScore("G", "P3", 4000);
  ASSERT_TRUE(store->AddScore("G", "P4", -5000));
  store->Register("G", "New");
  m.Find("P3")->second = 4000;
  m.Find("P4")->second -= 5000;
  m.players.emplace_back("New", 0);
  ExpectAnswers(*store, "G", m);
}

INSTANTIATE_TEST_SUITE_P(Stores, Store, EachStore(), StoreName);

}  // namespace
