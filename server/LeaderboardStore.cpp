#include "server/LeaderboardStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>

#include "server/SqliteStatement.h"
#include "server/TextRules.h"

namespace services {
namespace {

// Players are never removed, so `seq` numbers 1, 2, 3... per game without gaps, in registration order.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id INTEGER PRIMARY KEY,
  game TEXT NOT NULL,
  name TEXT NOT NULL,
  score INTEGER NOT NULL DEFAULT 0,
  seq INTEGER NOT NULL,
  UNIQUE(game, name),
  UNIQUE(game, seq));
DROP INDEX IF EXISTS players_by_score;  -- places come from memory; the index only slowed writes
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

// The one connection to the file, with its prepared statements; used under the store's lock alone.
struct LeaderboardStore::Connection {
  explicit Connection(sqlite3* handle)
      : handle(handle),
        db(handle),
        insert(db, "INSERT INTO players(game, name, score, seq) VALUES(?1, ?2, ?3, ?4)"),
        rename(db, "UPDATE players SET name = ?3 WHERE game = ?1 AND name = ?2"),
        setScore(db, "UPDATE players SET score = ?3 WHERE game = ?1 AND name = ?2"),
        all(db, "SELECT game, seq, name, score FROM players ORDER BY game, seq") {}

  std::unique_ptr<sqlite3, CloseDb> handle;  // destroyed last, after the statements
  sqlite3* db;
  SqliteStatement insert, rename, setScore, all;
};

LeaderboardStore::LeaderboardStore(const std::string& path) {
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw std::runtime_error("cannot open " + path + ": " + message);
  }
  std::unique_ptr<sqlite3, CloseDb> guard(db);
  // Memory answers for the file, so nobody else may write it: the exclusive lock is taken at once
  // (a server still shutting down gets a moment to let go) and held until the store closes.
  sqlite3_busy_timeout(db, 1000);
  try {
    Exec(db, "PRAGMA locking_mode = EXCLUSIVE");
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, "PRAGMA synchronous = NORMAL");
    Exec(db, "BEGIN EXCLUSIVE");
    Exec(db, kSchema);
    Exec(db, "COMMIT");
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("cannot use " + path + ": " + e.what());
  }
  guard.release();
  db_ = std::make_unique<Connection>(db);
  Load();
}

LeaderboardStore::~LeaderboardStore() = default;

void LeaderboardStore::Load() {
  auto& q = db_->all.Start();
  while (q.Step()) {
    GameList& list = games_[q.Text(0)];
    const std::string name = q.Text(2);
    // The numbers serve as indexes for random picks; a file that breaks their rules is refused.
    if (q.Int(1) != list.size() + 1 || list.Find(name) != 0) {
      q.Finish();
      throw std::runtime_error("the players table is inconsistent (player numbers or names)");
    }
    list.Add(name, q.Int(3));
  }
  q.Finish();
}

const GameList* LeaderboardStore::Find(std::string_view game) const {
  const auto it = games_.find(game);
  return it == games_.end() ? nullptr : &it->second;
}

GameList* LeaderboardStore::Find(std::string_view game) {
  const auto it = games_.find(game);
  return it == games_.end() ? nullptr : &it->second;
}

std::int64_t LeaderboardStore::Insert(std::string_view game, std::string_view name, std::int64_t score) {
  GameList* list = Find(game);
  const std::int64_t number = (list ? list->size() : 0) + 1;
  db_->insert.Start().Bind(1, game).Bind(2, name).Bind(3, score).Bind(4, number).Execute();
  if (!list) list = &games_.try_emplace(std::string(game)).first->second;
  return list->Add(std::string(name), score);
}

std::string LeaderboardStore::Register(std::string_view game, std::string_view name) {
  std::unique_lock lock(mutex_);
  auto taken = [&](std::string_view candidate) {
    const GameList* list = Find(game);
    return list && list->Find(candidate) != 0;
  };
  if (!taken(name)) {
    Insert(game, name, 0);
    return std::string(name);
  }
  // Short numbers first; longer ones once many variants of the name exist.
  for (int digits : {4, 6, 9}) {
    const int hi = digits == 4 ? 9999 : digits == 6 ? 999999 : 999999999;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const std::string suffix = std::to_string(Uniform(1, hi));
      const std::size_t room = kMaxNameChars - suffix.size();
      std::string candidate(CountUtf8(name) > room ? TruncateUtf8(name, room) : name);
      candidate += suffix;
      if (!taken(candidate)) {
        Insert(game, candidate, 0);
        return candidate;
      }
    }
  }
  throw std::runtime_error("no free variant of a taken name");
}

std::string LeaderboardStore::ChangeName(std::string_view game, std::string_view oldName, std::string_view newName) {
  std::unique_lock lock(mutex_);
  GameList* list = Find(game);
  const std::int64_t holder = list ? list->Find(newName) : 0;
  const std::int64_t number = list ? list->Find(oldName) : 0;
  if (holder != 0) return std::string(holder == number ? newName : oldName);
  if (number == 0) {
    // An unknown player: the free new name is registered.
    Insert(game, newName, 0);
    return std::string(newName);
  }
  if (db_->rename.Start().Bind(1, game).Bind(2, oldName).Bind(3, newName).Execute() != 1) {
    throw std::runtime_error("the players table is out of step with memory");
  }
  list->Rename(number, std::string(newName));
  return std::string(newName);
}

std::vector<PlayerEntry> LeaderboardStore::RandomPlayers(std::string_view game, std::string_view exclude, int count) {
  std::shared_lock lock(mutex_);
  const GameList* list = Find(game);
  if (!list) return {};
  const std::int64_t n = list->size();
  const std::int64_t skip = exclude.empty() ? 0 : list->Find(exclude);
  const std::int64_t available = n - (skip > 0 ? 1 : 0);
  const auto k = static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, available)));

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
  out.reserve(chosen.size());
  for (const std::int64_t s : chosen) {
    const GameList::Player& p = list->At(s);
    out.push_back({p.name, p.score, list->PlaceOf(p.score)});
  }
  return out;
}

std::vector<PlayerEntry> LeaderboardStore::Top(std::string_view game, int count) {
  std::shared_lock lock(mutex_);
  std::vector<PlayerEntry> out;
  const GameList* list = Find(game);
  if (!list || count <= 0) return out;
  for (const std::int64_t s : list->Best(static_cast<std::size_t>(count))) {
    const GameList::Player& p = list->At(s);
    out.push_back({p.name, p.score, 0});
  }
  return out;
}

PlayerEntry LeaderboardStore::Rating(std::string_view game, std::string_view name) {
  std::shared_lock lock(mutex_);
  PlayerEntry entry{std::string(name), 0, 1};
  if (const GameList* list = Find(game)) {
    if (const std::int64_t s = list->Find(name)) entry.score = list->At(s).score;
    entry.place = list->PlaceOf(entry.score);
  }
  return entry;
}

std::int64_t LeaderboardStore::Score(std::string_view game, std::string_view name) {
  std::shared_lock lock(mutex_);
  const GameList* list = Find(game);
  const std::int64_t s = list ? list->Find(name) : 0;
  return s ? list->At(s).score : 0;
}

void LeaderboardStore::SetScore(std::string_view game, std::string_view name, std::int32_t score) {
  std::unique_lock lock(mutex_);
  GameList* list = Find(game);
  const std::int64_t number = list ? list->Find(name) : 0;
  if (number == 0) {
    Insert(game, name, score);
    return;
  }
  if (db_->setScore.Start().Bind(1, game).Bind(2, name).Bind(3, std::int64_t{score}).Execute() != 1) {
    throw std::runtime_error("the players table is out of step with memory");
  }
  list->SetScore(number, score);
}

bool LeaderboardStore::AddScore(std::string_view game, std::string_view name, std::int32_t points) {
  std::unique_lock lock(mutex_);
  GameList* list = Find(game);
  const std::int64_t number = list ? list->Find(name) : 0;
  if (number == 0) {
    Insert(game, name, points);
    return true;
  }
  // The lock makes reading, checking and writing the sum one step, so concurrent additions never
  // lose each other.
  const std::int64_t sum = list->At(number).score + points;
  if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) return false;
  if (db_->setScore.Start().Bind(1, game).Bind(2, name).Bind(3, sum).Execute() != 1) {
    throw std::runtime_error("the players table is out of step with memory");
  }
  list->SetScore(number, sum);
  return true;
}

std::int64_t LeaderboardStore::PlayerCount(std::string_view game) {
  std::shared_lock lock(mutex_);
  const GameList* list = Find(game);
  return list ? list->size() : 0;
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
