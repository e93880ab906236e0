#include "server/PostgresLeaderboardStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <limits>
#include <optional>

#include "server/PostgresSchema.h"

namespace services {
namespace {

// A request never waits longer than this for a connection of the pool or for one statement.
constexpr auto kAcquireTimeout = std::chrono::seconds(5);
constexpr const char* kStatementTimeoutMs = "5000";
constexpr const char* kConnectTimeoutS = "3";
// Rounds of a write that lost a race (a name taken meanwhile, a deadlock) before it gives up.
constexpr int kMaxRounds = 16;
// Any fixed number: instances applying the schema at once take turns on it.
constexpr long kSchemaLock = 0x696e6368;

// Raised inside the store for a transaction worth running again (serialisation failure, deadlock).
struct Retry {};
// Raised inside the store when a unique constraint refused a write.
struct Conflict {};

std::string OneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

enum Statement {
  kScore,
  kRating,
  kTop,
  kPickInfo,
  kPick,
  kSetScore,
  kAddScore,
  kNumbersOf,
  kNextNumber,
  kInsert,
  kRename,
  kCount,
  kCreateGame,
  kLockGame,
  kStatementCount
};

struct StatementText {
  const char* name;
  const char* sql;
};

// Places are "1 + players with a strictly higher score", counted on the (game, score) index.
constexpr std::array<StatementText, kStatementCount> kStatements{{
    {"score", "SELECT score FROM players WHERE game = $1 AND name = $2"},
    {"rating",
     "SELECT s.score, 1 + (SELECT count(*) FROM players p WHERE p.game = $1 AND p.score > s.score)"
     " FROM (SELECT coalesce((SELECT score FROM players WHERE game = $1 AND name = $2), 0) AS score) s"},
    {"top", "SELECT name, score FROM players WHERE game = $1 ORDER BY score DESC, seq LIMIT $2"},
    {"pick_info",
     "SELECT g.players, (SELECT seq FROM players WHERE game = $1 AND name = $2) FROM games g WHERE g.game = $1"},
    {"pick",
     "SELECT p.name, p.score, 1 + (SELECT count(*) FROM players q WHERE q.game = $1 AND q.score > p.score)"
     " FROM unnest($2::bigint[]) WITH ORDINALITY AS c(seq, i)"
     " CROSS JOIN LATERAL (SELECT name, score FROM players WHERE game = $1 AND seq = c.seq) p ORDER BY c.i"},
    {"set_score", "UPDATE players SET score = $3 WHERE game = $1 AND name = $2"},
    {"add_score",
     "UPDATE players SET score = (score::bigint + $3::bigint)::integer WHERE game = $1 AND name = $2"
     " AND score::bigint + $3::bigint BETWEEN -2147483648 AND 2147483647 RETURNING 1"},
    {"numbers_of",
     "SELECT (SELECT seq FROM players WHERE game = $1 AND name = $2),"
     " (SELECT seq FROM players WHERE game = $1 AND name = $3)"},
    {"next_number",
     "INSERT INTO games(game, players) VALUES($1, 1)"
     " ON CONFLICT (game) DO UPDATE SET players = games.players + 1 RETURNING players"},
    {"insert",
     "INSERT INTO players(game, seq, name, score) VALUES($1, $2, $3, $4) ON CONFLICT DO NOTHING RETURNING seq"},
    {"rename", "UPDATE players SET name = $3 WHERE game = $1 AND name = $2"},
    {"count", "SELECT coalesce((SELECT players FROM games WHERE game = $1), 0)"},
    {"create_game", "INSERT INTO games(game) VALUES($1) ON CONFLICT DO NOTHING"},
    {"lock_game", "SELECT players FROM games WHERE game = $1 FOR UPDATE"},
}};

struct ClearResult {
  void operator()(PGresult* r) const { PQclear(r); }
};

class Result {
 public:
  explicit Result(PGresult* r) : r_(r) {}
  int Rows() const { return PQntuples(r_.get()); }
  bool Null(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  std::string Text(int row, int col) const {
    return {PQgetvalue(r_.get(), row, col), static_cast<std::size_t>(PQgetlength(r_.get(), row, col))};
  }
  std::int64_t Int(int row, int col) const { return std::stoll(PQgetvalue(r_.get(), row, col)); }
  // Rows changed by an UPDATE or INSERT.
  int Changed() const { return std::atoi(PQcmdTuples(r_.get())); }

 private:
  std::unique_ptr<PGresult, ClearResult> r_;
};

}  // namespace

// One connection with its prepared statements.
class PostgresLeaderboardStore::Session {
 public:
  explicit Session(const std::string& uri) {
    // Settings before the address are defaults that the address may override.
    const char* keys[] = {"connect_timeout", "client_encoding", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutS, "UTF8", "inchworm-services", uri.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      const std::string why = conn_ ? OneLine(PQerrorMessage(conn_)) : "out of memory";
      PQfinish(conn_);
      throw StoreUnavailable("cannot connect to the database: " + why);
    }
    // Names are compared and answered byte for byte, which needs a database that keeps bytes.
    const char* encoding = PQparameterStatus(conn_, "server_encoding");
    if (!encoding || (std::string_view(encoding) != "UTF8" && std::string_view(encoding) != "SQL_ASCII")) {
      PQfinish(conn_);
      throw std::runtime_error("the database must use the UTF8 encoding, not " +
                               std::string(encoding ? encoding : "an unknown one"));
    }
    // Notices ("already exists, skipping") are not worth a line on standard error.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    try {
      Exec((std::string("SET statement_timeout = ") + kStatementTimeoutMs).c_str());
    } catch (...) {
      PQfinish(conn_);
      throw;
    }
  }
  ~Session() { PQfinish(conn_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // False once the connection broke, or when the server spoke on it while it lay idle (which it
  // does only to say that it is closing it).
  bool Usable() {
    if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
    pollfd p{PQsocket(conn_), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }

  std::string Describe() const {
    std::string host = PQhost(conn_) ? PQhost(conn_) : "";
    return "PostgreSQL database " + std::string(PQdb(conn_)) + " on " + (host.empty() ? "the default socket" : host) +
           ", port " + PQport(conn_);
  }

  // Runs a statement, prepared on its first use (the tables may not exist before that).
  template <std::size_t N>
  Result Run(Statement s, const std::array<std::string, N>& params) {
    if (!prepared_[s]) {
      Check(PQprepare(conn_, kStatements[s].name, kStatements[s].sql, 0, nullptr));
      prepared_[s] = true;
    }
    std::array<const char*, N> values{};
    for (std::size_t i = 0; i < N; ++i) values[i] = params[i].c_str();
    return Check(PQexecPrepared(conn_, kStatements[s].name, static_cast<int>(N), values.data(), nullptr, nullptr, 0));
  }

  Result Exec(const char* sql) { return Check(PQexec(conn_, sql)); }

  // Runs `body` in one transaction, again when the database asks for it.
  template <class F>
  auto Transaction(F&& body) -> decltype(body()) {
    for (int round = 1;; ++round) {
      Exec("BEGIN");
      try {
        auto result = body();
        Exec("COMMIT");
        return result;
      } catch (const Retry&) {
        Rollback();
        if (round == kMaxRounds) throw std::runtime_error("a transaction kept failing to serialise");
      } catch (...) {
        Rollback();
        throw;
      }
    }
  }

 private:
  void Rollback() {
    if (!broken_ && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      PQclear(PQexec(conn_, "ROLLBACK"));
    }
  }

  Result Check(PGresult* raw) {
    Result result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    const std::string message = OneLine(PQerrorMessage(conn_));
    const char* field = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view state = field ? field : "";
    if (PQstatus(conn_) != CONNECTION_OK || state.starts_with("08") || state.starts_with("57P")) {
      broken_ = true;
      throw StoreUnavailable("lost the database connection: " + message);
    }
    if (state == "40001" || state == "40P01") throw Retry{};
    if (state == "23505") throw Conflict{};
    if (state == "57014") throw StoreUnavailable("the database did not answer in time");
    throw std::runtime_error("PostgreSQL: " + message);
  }

  PGconn* conn_ = nullptr;
  bool broken_ = false;
  std::array<bool, kStatementCount> prepared_{};
};

// A session of the pool, handed back when the call is done.
class PostgresLeaderboardStore::Lease {
 public:
  Lease(PostgresLeaderboardStore& store, std::unique_ptr<Session> session)
      : store_(store), session_(std::move(session)) {}
  ~Lease() { store_.Release(std::move(session_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Session* operator->() { return session_.get(); }
  Session& operator*() { return *session_; }

 private:
  PostgresLeaderboardStore& store_;
  std::unique_ptr<Session> session_;
};

PostgresLeaderboardStore::PostgresLeaderboardStore(const std::string& uri, int connections)
    : uri_(uri), unopened_(std::max(1, connections)) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
  if (!options) {
    const std::string why = error ? OneLine(error) : "out of memory";
    PQfreemem(error);
    throw std::runtime_error("not a PostgreSQL address: " + why);
  }
  bool password = false;
  for (const PQconninfoOption* o = options; o->keyword; ++o) {
    if (std::string_view(o->keyword) == "password" && o->val && *o->val) password = true;
  }
  PQconninfoFree(options);
  if (password) {
    throw std::runtime_error("the database address holds a password: give it in PGPASSWORD or ~/.pgpass instead");
  }

  auto session = Acquire();
  description_ = session->Describe();
  const int version = static_cast<int>(session->Transaction([&] {
    session->Exec(("SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLock) + ")").c_str());
    session->Exec(kPostgresSchema);
    return session->Exec("SELECT max(version) FROM schema_version").Int(0, 0);
  }));
  if (version > kPostgresSchemaVersion) {
    throw std::runtime_error("the database holds schema version " + std::to_string(version) +
                             ", newer than this server's " + std::to_string(kPostgresSchemaVersion));
  }
}

PostgresLeaderboardStore::~PostgresLeaderboardStore() = default;

PostgresLeaderboardStore::Lease PostgresLeaderboardStore::Acquire() {
  std::unique_lock lock(mutex_);
  if (!released_.wait_for(lock, kAcquireTimeout, [&] { return !idle_.empty() || unopened_ > 0; })) {
    throw StoreUnavailable("every database connection is busy");
  }
  while (!idle_.empty()) {
    std::unique_ptr<Session> session = std::move(idle_.back());
    idle_.pop_back();
    if (session->Usable()) return Lease(*this, std::move(session));
    ++unopened_;  // dropped: a fresh one is opened in its place
  }
  --unopened_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Session>(uri_));
  } catch (...) {
    Release(nullptr);
    throw;
  }
}

void PostgresLeaderboardStore::Release(std::unique_ptr<Session> session) {
  {
    std::lock_guard lock(mutex_);
    if (session && session->Usable()) {
      idle_.push_back(std::move(session));
    } else {
      ++unopened_;
    }
  }
  released_.notify_one();
}

namespace {

using Args2 = std::array<std::string, 2>;
using Args3 = std::array<std::string, 3>;
using Args4 = std::array<std::string, 4>;

// Inserts a player under the game's next registration number, within the caller's transaction.
// Answers the name given, or a free variant of it when `variants`; nothing when the name is taken
// and variants are not wanted (the caller rolls back, which returns the number).
template <class S>
std::optional<std::string> InsertPlayer(S& session, std::string_view game, std::string_view name, std::int64_t score,
                                        bool variants) {
  const std::string key(game);
  const std::string number = session.Run(kNextNumber, std::array<std::string, 1>{key}).Text(0, 0);
  auto tryName = [&](std::string candidate) -> std::optional<std::string> {
    if (session.Run(kInsert, Args4{key, number, candidate, std::to_string(score)}).Rows() == 1) return candidate;
    return std::nullopt;
  };
  if (auto done = tryName(std::string(name))) return done;
  if (!variants) return std::nullopt;
  for (int attempt = 0; attempt < kNameVariantAttempts; ++attempt) {
    if (auto done = tryName(NameVariant(name, attempt))) return done;
  }
  throw std::runtime_error("no free variant of a taken name");
}

}  // namespace

std::string PostgresLeaderboardStore::Register(std::string_view game, std::string_view name) {
  auto session = Acquire();
  return session->Transaction([&] { return *InsertPlayer(*session, game, name, 0, true); });
}

std::string PostgresLeaderboardStore::ChangeName(std::string_view game, std::string_view oldName,
                                                 std::string_view newName) {
  auto session = Acquire();
  const std::string key(game), from(oldName), to(newName);
  // Each round reads who holds both names, then writes; a write that a racing instance made
  // impossible (the name taken, the player renamed) starts the next round.
  for (int round = 0; round < kMaxRounds; ++round) {
    const Result holders = session->Run(kNumbersOf, Args3{key, to, from});
    const bool newTaken = !holders.Null(0, 0);
    if (newTaken) return holders.Null(0, 1) || holders.Int(0, 0) != holders.Int(0, 1) ? from : to;
    try {
      if (holders.Null(0, 1)) {
        // An unknown player: the free new name is registered.
        session->Transaction([&] {
          if (!InsertPlayer(*session, game, newName, 0, false)) throw Conflict{};
          return true;
        });
        return to;
      } else if (session->Run(kRename, Args3{key, from, to}).Changed() == 1) {
        return to;
      }
    } catch (const Conflict&) {
    } catch (const Retry&) {
    }
  }
  throw std::runtime_error("a rename kept racing other writes");
}

std::vector<PlayerEntry> PostgresLeaderboardStore::RandomPlayers(std::string_view game, std::string_view exclude,
                                                                  int count) {
  auto session = Acquire();
  const std::string key(game);
  const Result info = session->Run(kPickInfo, Args2{key, std::string(exclude)});
  if (info.Rows() == 0) return {};
  const std::vector<std::int64_t> chosen = PickNumbers(info.Int(0, 0), info.Null(0, 1) ? 0 : info.Int(0, 1), count);
  if (chosen.empty()) return {};
  std::string numbers = "{";
  for (const std::int64_t n : chosen) {
    if (numbers.size() > 1) numbers += ',';
    numbers += std::to_string(n);
  }
  numbers += '}';
  const Result rows = session->Run(kPick, Args2{key, numbers});
  std::vector<PlayerEntry> out;
  out.reserve(static_cast<std::size_t>(rows.Rows()));
  for (int r = 0; r < rows.Rows(); ++r) out.push_back({rows.Text(r, 0), rows.Int(r, 1), rows.Int(r, 2)});
  return out;
}

std::vector<PlayerEntry> PostgresLeaderboardStore::Top(std::string_view game, int count) {
  if (count <= 0) return {};
  auto session = Acquire();
  const Result rows = session->Run(kTop, Args2{std::string(game), std::to_string(count)});
  std::vector<PlayerEntry> out;
  for (int r = 0; r < rows.Rows(); ++r) out.push_back({rows.Text(r, 0), rows.Int(r, 1), 0});
  return out;
}

PlayerEntry PostgresLeaderboardStore::Rating(std::string_view game, std::string_view name) {
  auto session = Acquire();
  const Result row = session->Run(kRating, Args2{std::string(game), std::string(name)});
  return {std::string(name), row.Int(0, 0), row.Int(0, 1)};
}

std::int64_t PostgresLeaderboardStore::Score(std::string_view game, std::string_view name) {
  auto session = Acquire();
  const Result row = session->Run(kScore, Args2{std::string(game), std::string(name)});
  return row.Rows() == 0 ? 0 : row.Int(0, 0);
}

void PostgresLeaderboardStore::SetScore(std::string_view game, std::string_view name, std::int32_t score) {
  auto session = Acquire();
  const std::string key(game), player(name), value = std::to_string(score);
  for (int round = 0; round < kMaxRounds; ++round) {
    if (session->Run(kSetScore, Args3{key, player, value}).Changed() == 1) return;
    try {
      session->Transaction([&] {
        if (!InsertPlayer(*session, game, name, score, false)) throw Conflict{};
        return true;
      });
      return;
    } catch (const Conflict&) {
      // Registered by someone else meanwhile: the next round updates it.
    }
  }
  throw std::runtime_error("a score kept racing other writes");
}

bool PostgresLeaderboardStore::AddScore(std::string_view game, std::string_view name, std::int32_t points) {
  auto session = Acquire();
  const std::string key(game), player(name), value = std::to_string(points);
  for (int round = 0; round < kMaxRounds; ++round) {
    // The database adds under the row's lock, so concurrent additions never lose each other.
    if (session->Run(kAddScore, Args3{key, player, value}).Rows() == 1) return true;
    const Result held = session->Run(kScore, Args2{key, player});
    if (held.Rows() == 1) {
      // Refused for the range, or registered by someone else since the update: then add again.
      const std::int64_t sum = held.Int(0, 0) + points;
      if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max()) {
        return false;
      }
      continue;
    }
    try {
      session->Transaction([&] {
        if (!InsertPlayer(*session, game, name, points, false)) throw Conflict{};
        return true;
      });
      return true;
    } catch (const Conflict&) {
    }
  }
  throw std::runtime_error("a score kept racing other writes");
}

std::int64_t PostgresLeaderboardStore::PlayerCount(std::string_view game) {
  auto session = Acquire();
  return session->Run(kCount, std::array<std::string, 1>{std::string(game)}).Int(0, 0);
}

int PostgresLeaderboardStore::Seed(std::string_view game, const std::vector<std::string>& names, int count) {
  if (count <= 0) return 0;
  const auto players = DrawSeedPlayers(names, count);
  if (players.empty()) return 0;
  auto session = Acquire();
  const std::string key(game);
  // The game's row stays locked until the players are in, so a second instance starting at the
  // same time waits, then finds them and adds none.
  const int added = session->Transaction([&] {
    // The second instance may wait here for the first one's players, longer than a request would.
    session->Exec("SET LOCAL statement_timeout = '120s'");
    session->Run(kCreateGame, std::array<std::string, 1>{key});
    if (session->Run(kLockGame, std::array<std::string, 1>{key}).Int(0, 0) > 0) return 0;
    for (const auto& p : players) InsertPlayer(*session, game, p.name, p.score, true);
    return static_cast<int>(players.size());
  });
  // Fresh rows would have every place count visit the table as well as the index until the
  // background vacuum came by, and the planner would not know the table's size yet.
  if (added > 0) session->Exec("VACUUM (ANALYZE) players");
  return added;
}

}  // namespace services
