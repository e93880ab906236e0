#include "server/LeaderboardStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>

#include "server/SqliteStatement.h"
#include "server/TextRules.h"

namespace services {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  game TEXT NOT NULL,
  name TEXT NOT NULL,
  score INTEGER NOT NULL DEFAULT 0,
  seq INTEGER NOT NULL,  -- 1, 2, 3... per game, without gaps (players are never removed)
  UNIQUE(game, name),
  UNIQUE(game, seq));
CREATE INDEX IF NOT EXISTS players_by_score ON players(game, score DESC, id);
)sql";

std::mt19937& Rng() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng()); }

// The first `maxChars` code points of valid UTF-8 text.
std::string_view TruncateUtf8(std::string_view text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == maxChars) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

std::size_t CountUtf8(std::string_view text) {
  std::size_t chars = 0;
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return chars;
}

void Exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw std::runtime_error("SQLite: " + text);
  }
}

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

}  // namespace

// One SQLite connection with its prepared statements; used by one thread at a time.
struct LeaderboardStore::Connection {
  explicit Connection(sqlite3* handle)
      : handle(handle),
        db(handle),
        insert(db,
               "INSERT OR IGNORE INTO players(game, name, score, seq)"
               " SELECT ?1, ?2, ?3, COALESCE(MAX(seq), 0) + 1 FROM players WHERE game = ?1"),
        rename(db, "UPDATE OR IGNORE players SET name = ?3 WHERE game = ?1 AND name = ?2"),
        score(db, "SELECT score FROM players WHERE game = ?1 AND name = ?2"),
        higher(db, "SELECT COUNT(*) FROM players WHERE game = ?1 AND score > ?2"),
        count(db, "SELECT COUNT(*) FROM players WHERE game = ?1"),
        top(db, "SELECT name, score FROM players WHERE game = ?1 ORDER BY score DESC, id LIMIT ?2"),
        scores(db, "SELECT score FROM players WHERE game = ?1 ORDER BY score DESC"),
        lastSeq(db, "SELECT MAX(seq) FROM players WHERE game = ?1"),
        seqOf(db, "SELECT seq FROM players WHERE game = ?1 AND name = ?2"),
        bySeq(db, "SELECT name, score FROM players WHERE game = ?1 AND seq = ?2"),
        set(db,
            "INSERT INTO players(game, name, score, seq)"
            " SELECT ?1, ?2, ?3, COALESCE(MAX(seq), 0) + 1 FROM players WHERE game = ?1"
            " ON CONFLICT(game, name) DO UPDATE SET score = excluded.score"),
        add(db,
            "INSERT INTO players(game, name, score, seq)"
            " SELECT ?1, ?2, ?3, COALESCE(MAX(seq), 0) + 1 FROM players WHERE game = ?1"
            " ON CONFLICT(game, name) DO UPDATE SET score = score + excluded.score"
            " WHERE score + excluded.score BETWEEN -2147483648 AND 2147483647") {}

  std::unique_ptr<sqlite3, CloseDb> handle;  // destroyed last, after the statements
  sqlite3* db;
  SqliteStatement insert, rename, score, higher, count, top, scores, lastSeq, seqOf, bySeq, set, add;
};

// Borrows a connection for the length of one call.
class LeaderboardStore::Lease {
 public:
  explicit Lease(LeaderboardStore& store) : store_(store), connection_(store.Acquire()) {}
  ~Lease() { store_.Release(std::move(connection_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection* operator->() const { return connection_.get(); }

 private:
  LeaderboardStore& store_;
  std::unique_ptr<Connection> connection_;
};

LeaderboardStore::LeaderboardStore(const std::string& path) : path_(path) {
  // Memory statistics put a process-wide lock around every SQLite allocation; connections here
  // run in parallel, so leave them off (possible only before SQLite initialises; later a no-op).
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
  auto first = Open();
  Exec(first->db, "PRAGMA journal_mode = WAL");
  Exec(first->db, kSchema);
  Release(std::move(first));
}

LeaderboardStore::~LeaderboardStore() = default;

std::unique_ptr<LeaderboardStore::Connection> LeaderboardStore::Open() {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open " + path_ + ": " + message);
  }
  std::unique_ptr<sqlite3, CloseDb> guard(db);
  sqlite3_busy_timeout(db, 5000);
  Exec(db, "PRAGMA synchronous = NORMAL");
  Exec(db, kSchema);  // a second process may have created the file meanwhile
  guard.release();
  return std::make_unique<Connection>(db);
}

std::unique_ptr<LeaderboardStore::Connection> LeaderboardStore::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
  }
  return Open();
}

void LeaderboardStore::Release(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

std::string LeaderboardStore::Register(std::string_view game, std::string_view name) {
  Lease c(*this);
  auto tryInsert = [&](std::string_view candidate) {
    return c->insert.Start().Bind(1, game).Bind(2, candidate).Bind(3, std::int64_t{0}).Execute() == 1;
  };
  if (tryInsert(name)) return std::string(name);
  // Short numbers first; longer ones once many variants of the name exist.
  for (int digits : {4, 6, 9}) {
    const int hi = digits == 4 ? 9999 : digits == 6 ? 999999 : 999999999;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string suffix = std::to_string(Uniform(1, hi));
      const std::size_t room = kMaxNameChars - suffix.size();
      std::string candidate(CountUtf8(name) > room ? TruncateUtf8(name, room) : name);
      candidate += suffix;
      if (tryInsert(candidate)) return candidate;
    }
  }
  throw std::runtime_error("no free variant of a taken name");
}

std::string LeaderboardStore::ChangeName(std::string_view game, std::string_view oldName, std::string_view newName) {
  Lease c(*this);
  // A rename that hits a taken name is ignored; one of an unknown player changes nothing either,
  // and then the new name is registered if it is free.
  if (c->rename.Start().Bind(1, game).Bind(2, oldName).Bind(3, newName).Execute() == 1) return std::string(newName);
  if (c->insert.Start().Bind(1, game).Bind(2, newName).Bind(3, std::int64_t{0}).Execute() == 1) {
    return std::string(newName);
  }
  return std::string(oldName);
}

std::vector<PlayerEntry> LeaderboardStore::RandomPlayers(std::string_view game, std::string_view exclude, int count) {
  Lease c(*this);
  auto one = [](SqliteStatement& q) {
    const std::int64_t v = q.Step() ? q.Int(0) : 0;
    q.Finish();
    return v;
  };
  // Players carry dense numbers 1..n per game, so a uniform choice is a few index look-ups
  // instead of a scan of the game's whole list.
  const std::int64_t n = one(c->lastSeq.Start().Bind(1, game));
  const std::int64_t skip = exclude.empty() ? 0 : one(c->seqOf.Start().Bind(1, game).Bind(2, exclude));
  const std::int64_t available = n - (skip > 0 ? 1 : 0);
  const auto k = static_cast<std::size_t>(std::min<std::int64_t>(count, available));

  std::vector<std::int64_t> chosen;
  if (static_cast<std::int64_t>(4 * k + 16) >= n) {
    for (std::int64_t s = 1; s <= n; ++s) {
      if (s != skip) chosen.push_back(s);
    }
    std::shuffle(chosen.begin(), chosen.end(), Rng());
    chosen.resize(k);
  } else {
    std::uniform_int_distribution<std::int64_t> pick(1, n);
    while (chosen.size() < k) {
      const std::int64_t s = pick(Rng());
      if (s != skip && std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
    }
  }

  std::vector<PlayerEntry> out;
  for (const std::int64_t s : chosen) {
    auto& q = c->bySeq.Start().Bind(1, game).Bind(2, s);
    if (q.Step()) out.push_back({q.Text(0), q.Int(1), 0});
    q.Finish();
  }
  // Places in one walk down the list, as far as the lowest chosen score, instead of one count each.
  std::vector<PlayerEntry*> byScore;
  for (auto& p : out) byScore.push_back(&p);
  std::sort(byScore.begin(), byScore.end(), [](auto* a, auto* b) { return a->score > b->score; });
  std::size_t next = 0;
  std::int64_t above = 0;
  auto& walk = c->scores.Start().Bind(1, game);
  while (next < byScore.size() && walk.Step()) {
    const std::int64_t score = walk.Int(0);
    for (; next < byScore.size() && score <= byScore[next]->score; ++next) byScore[next]->place = above + 1;
    ++above;
  }
  walk.Finish();
  return out;
}

std::vector<PlayerEntry> LeaderboardStore::Top(std::string_view game, int count) {
  Lease c(*this);
  std::vector<PlayerEntry> out;
  auto& q = c->top.Start().Bind(1, game).Bind(2, std::int64_t{count});
  while (q.Step()) out.push_back({q.Text(0), q.Int(1), 0});
  q.Finish();
  return out;
}

PlayerEntry LeaderboardStore::Rating(std::string_view game, std::string_view name) {
  Lease c(*this);
  PlayerEntry entry{std::string(name), 0, 0};
  auto& s = c->score.Start().Bind(1, game).Bind(2, name);
  if (s.Step()) entry.score = s.Int(0);
  s.Finish();
  auto& h = c->higher.Start().Bind(1, game).Bind(2, entry.score);
  if (h.Step()) entry.place = h.Int(0) + 1;
  h.Finish();
  return entry;
}

std::int64_t LeaderboardStore::Score(std::string_view game, std::string_view name) {
  Lease c(*this);
  auto& s = c->score.Start().Bind(1, game).Bind(2, name);
  const std::int64_t value = s.Step() ? s.Int(0) : 0;
  s.Finish();
  return value;
}

void LeaderboardStore::SetScore(std::string_view game, std::string_view name, std::int32_t score) {
  Lease c(*this);
  c->set.Start().Bind(1, game).Bind(2, name).Bind(3, std::int64_t{score}).Execute();
}

bool LeaderboardStore::AddScore(std::string_view game, std::string_view name, std::int32_t points) {
  Lease c(*this);
  // One statement, so concurrent additions never lose each other; the range check sits in its
  // WHERE clause and leaves the row untouched when it fails.
  return c->add.Start().Bind(1, game).Bind(2, name).Bind(3, std::int64_t{points}).Execute() == 1;
}

std::int64_t LeaderboardStore::PlayerCount(std::string_view game) {
  Lease c(*this);
  auto& q = c->count.Start().Bind(1, game);
  const std::int64_t n = q.Step() ? q.Int(0) : 0;
  q.Finish();
  return n;
}

int LeaderboardStore::Seed(std::string_view game, const std::vector<std::string>& names, int count) {
  std::vector<const std::string*> usable;
  for (const auto& name : names) {
    if (!CheckName(name)) usable.push_back(&name);
  }
  if (count <= 0 || usable.empty() || PlayerCount(game) > 0) return 0;
  for (int i = 0; i < count; ++i) {
    const std::string name = Register(game, *usable[static_cast<std::size_t>(Uniform(0, static_cast<int>(usable.size()) - 1))]);
    // Squared draws: many modest scores, a few high ones, as on a real list.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(Rng());
    SetScore(game, name, static_cast<std::int32_t>(u * u * 20000.0));
  }
  return count;
}

}  // namespace services
