/*
 * Keeps each game's players both in one SQLite file and in a GameList, and answers reads from the
 * lists alone. The constructor opens and locks the file, creates the table, prepares the
 * statements and loads the rows, in that order, since each step relies on the one before. Writers
 * hold the mutex alone, look the player up in memory, write the row and then change the list;
 * readers share the mutex and leave the connection untouched. The registration number ties both
 * sides together: it is the row's `seq` and the number the list knows the player by.
 */
#include "server/SqliteLeaderboardStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "server/SqliteStatement.h"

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
struct SqliteLeaderboardStore::Connection {
  // Preparing fails while the players table is missing, so the schema must already be in place. If
  // a prepare throws, `handle` already owns the connection and closes it.
  explicit Connection(sqlite3* handle)
      : handle(handle),
        db(handle),
        insert(db, "INSERT INTO players(game, name, score, seq) VALUES(?1, ?2, ?3, ?4)"),
        rename(db, "UPDATE players SET name = ?3 WHERE game = ?1 AND name = ?2"),
        setScore(db, "UPDATE players SET score = ?3 WHERE game = ?1 AND name = ?2"),
        all(db, "SELECT game, seq, name, score FROM players ORDER BY game, seq") {}

  std::unique_ptr<sqlite3, CloseDb> handle;  // destroyed last, after the statements
  // Must stay above the statements: members are initialised in declaration order, and each
  // statement is prepared on this pointer.
  sqlite3* db;
  SqliteStatement insert, rename, setScore, all;
};

SqliteLeaderboardStore::SqliteLeaderboardStore(const std::string& path) : path_(path) {
  sqlite3* db = nullptr;
  // NOMUTEX drops SQLite's own locking of the connection, so two threads must never use it at
  // once; after construction `mutex_` sees to that.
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
    // In WAL mode NORMAL does not sync at each commit: a power cut may lose the latest commits but
    // leaves the database consistent.
    Exec(db, "PRAGMA synchronous = NORMAL");
    // The locking mode only keeps locks from being released; this transaction takes the exclusive
    // one, and COMMIT then leaves it held.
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

SqliteLeaderboardStore::~SqliteLeaderboardStore() = default;

void SqliteLeaderboardStore::Load() {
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

const GameList* SqliteLeaderboardStore::Find(std::string_view game) const {
  const auto it = games_.find(game);
  return it == games_.end() ? nullptr : &it->second;
}

GameList* SqliteLeaderboardStore::Find(std::string_view game) {
  const auto it = games_.find(game);
  return it == games_.end() ? nullptr : &it->second;
}

std::int64_t SqliteLeaderboardStore::Insert(std::string_view game, std::string_view name, std::int64_t score) {
  GameList* list = Find(game);
  // A game without a list starts at 1; one with 5 players gives 6. Add below must arrive at the
  // same number, or file and memory part.
  const std::int64_t number = (list ? list->size() : 0) + 1;
  db_->insert.Start().Bind(1, game).Bind(2, name).Bind(3, score).Bind(4, number).Execute();
  // Made only after the row is stored, so a failed insert leaves no empty list behind.
  if (!list) list = &games_.try_emplace(std::string(game)).first->second;
  return list->Add(std::string(name), score);
}

// A taken name is swapped for the first free variant, so callers must go on with the returned
// name. One exclusive lock spans search and insert, so no other thread can take the candidate in
// between.
std::string SqliteLeaderboardStore::Register(std::string_view game, std::string_view name) {
  std::unique_lock lock(mutex_);
  auto taken = [&](std::string_view candidate) {
    const GameList* list = Find(game);
    return list && list->Find(candidate) != 0;
  };
  if (!taken(name)) {
    Insert(game, name, 0);
    return std::string(name);
  }
  for (int attempt = 0; attempt < kNameVariantAttempts; ++attempt) {
    const std::string candidate = NameVariant(name, attempt);
    if (!taken(candidate)) {
      Insert(game, candidate, 0);
      return candidate;
    }
  }
  throw std::runtime_error("no free variant of a taken name");
}

std::string SqliteLeaderboardStore::ChangeName(std::string_view game, std::string_view oldName, std::string_view newName) {
  std::unique_lock lock(mutex_);
  GameList* list = Find(game);
  const std::int64_t holder = list ? list->Find(newName) : 0;
  const std::int64_t number = list ? list->Find(oldName) : 0;
  // A taken new name changes nothing: if the player already holds it, it is answered as it is; if
  // somebody else does, the old name comes back.
  if (holder != 0) return std::string(holder == number ? newName : oldName);
  if (number == 0) {
    // An unknown player: the free new name is registered.
    Insert(game, newName, 0);
    return std::string(newName);
  }
  // (game, name) is unique, so exactly one row must change; 0 means the file lacks a player that
  // memory has, and the list is left as it was.
  if (db_->rename.Start().Bind(1, game).Bind(2, oldName).Bind(3, newName).Execute() != 1) {
    throw std::runtime_error("the players table is out of step with memory");
  }
  list->Rename(number, std::string(newName));
  return std::string(newName);
}

std::vector<PlayerEntry> SqliteLeaderboardStore::RandomPlayers(std::string_view game, std::string_view exclude, int count) {
  std::shared_lock lock(mutex_);
  const GameList* list = Find(game);
  if (!list) return {};
  // Numbers start at 1, so 0, from an empty or unknown `exclude`, stands for no player.
  const std::int64_t skip = exclude.empty() ? 0 : list->Find(exclude);
  const std::vector<std::int64_t> chosen = PickNumbers(list->size(), skip, count);
  std::vector<PlayerEntry> out;
  out.reserve(chosen.size());
  for (const std::int64_t s : chosen) {
    const GameList::Player& p = list->At(s);
    out.push_back({p.name, p.score, list->PlaceOf(p.score)});
  }
  return out;
}

std::vector<PlayerEntry> SqliteLeaderboardStore::Top(std::string_view game, int count) {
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

PlayerEntry SqliteLeaderboardStore::Rating(std::string_view game, std::string_view name) {
  std::shared_lock lock(mutex_);
  // A game with no players answers score 0 and place 1; an unknown player in a known game gets the
  // place of a score of 0. Neither is registered by asking.
  PlayerEntry entry{std::string(name), 0, 1};
  if (const GameList* list = Find(game)) {
    if (const std::int64_t s = list->Find(name)) entry.score = list->At(s).score;
    entry.place = list->PlaceOf(entry.score);
  }
  return entry;
}

std::int64_t SqliteLeaderboardStore::Score(std::string_view game, std::string_view name) {
  std::shared_lock lock(mutex_);
  const GameList* list = Find(game);
  const std::int64_t s = list ? list->Find(name) : 0;
  return s ? list->At(s).score : 0;
}

void SqliteLeaderboardStore::SetScore(std::string_view game, std::string_view name, std::int32_t score) {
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

bool SqliteLeaderboardStore::AddScore(std::string_view game, std::string_view name, std::int32_t points) {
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
  // A sum outside 32 bits is refused before anything is written: 2147483600 plus 100 gives
  // 2147483700, above 2147483647, so the old score stays.
  if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) return false;
  if (db_->setScore.Start().Bind(1, game).Bind(2, name).Bind(3, sum).Execute() != 1) {
    throw std::runtime_error("the players table is out of step with memory");
  }
  list->SetScore(number, sum);
  return true;
}

std::int64_t SqliteLeaderboardStore::PlayerCount(std::string_view game) {
  std::shared_lock lock(mutex_);
  const GameList* list = Find(game);
  return list ? list->size() : 0;
}

// Takes no lock itself: the methods it calls lock `mutex_`, which is not recursive, so holding it
// here would deadlock.
int SqliteLeaderboardStore::Seed(std::string_view game, const std::vector<std::string>& names, int count) {
  if (count <= 0 || PlayerCount(game) > 0) return 0;
  const auto players = DrawSeedPlayers(names, count);
  // Register may store a variant of the drawn name, so the score must go to the name it answers.
  for (const auto& p : players) SetScore(game, Register(game, p.name), p.score);
  return static_cast<int>(players.size());
}

}  // namespace services
