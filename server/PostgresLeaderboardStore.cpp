#include "server/PostgresLeaderboardStore.h"

#include <libpq-fe.h>
#include <poll.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <deque>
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

// Places are "1 + players with a strictly higher score": the players of the bands above the score
// (score_bands) and those above it within its own band, counted on the (game, score) index. That
// walk starts from the end of the band nearer the score: in the lower half the band's own players
// are added too, less those from its bottom up to the score. A list's low scores are its densest,
// so this walks a fraction of what counting up to the band's top did.
#define INCHWORM_LOW_HALF(score) "((" score " & 1023) < 512)"
#define INCHWORM_PLACE(score)                                                                          \
  "1 + coalesce((SELECT sum(b.players) FROM score_bands b WHERE b.game = $1 AND b.band >= (" score     \
  " >> 10) + CASE WHEN " INCHWORM_LOW_HALF(score) " THEN 0 ELSE 1 END), 0) + CASE WHEN "               \
  INCHWORM_LOW_HALF(score) " THEN -(SELECT count(*) FROM players q WHERE q.game = $1 AND q.score >= ((" \
  score " >> 10) << 10) AND q.score <= " score ") ELSE (SELECT count(*) FROM players q WHERE q.game = $1" \
  " AND q.score > " score " AND q.score < ((((" score " >> 10) + 1)::bigint) << 10)) END"
constexpr std::array<StatementText, kStatementCount> kStatements{{
    {"score", "SELECT score FROM players WHERE game = $1 AND name = $2"},
    {"rating",
     "SELECT s.score, " INCHWORM_PLACE("s.score")
     " FROM (SELECT coalesce((SELECT score FROM players WHERE game = $1 AND name = $2), 0) AS score) s"},
    {"top", "SELECT name, score FROM players WHERE game = $1 ORDER BY score DESC, seq LIMIT $2"},
    {"pick_info",
     "SELECT g.players, (SELECT seq FROM players WHERE game = $1 AND name = $2) FROM games g WHERE g.game = $1"},
    // Each pick is looked up by its number (a join would read the whole list).
    {"pick",
     "SELECT x.name, x.score, " INCHWORM_PLACE("x.score")
     " FROM unnest($2::bigint[]) WITH ORDINALITY AS c(seq, i)"
     " CROSS JOIN LATERAL (SELECT name, score FROM players WHERE game = $1 AND seq = c.seq LIMIT 1) x ORDER BY c.i"},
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
#undef INCHWORM_PLACE
#undef INCHWORM_LOW_HALF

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

// Opens a connection in blocking mode with the session settings every statement relies on.
PGconn* Connect(const std::string& uri) {
  // Settings before the address are defaults that the address may override.
  const char* keys[] = {"connect_timeout", "client_encoding", "fallback_application_name", "dbname", nullptr};
  const char* values[] = {kConnectTimeoutS, "UTF8", "inchworm-services", uri.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    const std::string why = conn ? OneLine(PQerrorMessage(conn)) : "out of memory";
    PQfinish(conn);
    throw StoreUnavailable("cannot connect to the database: " + why);
  }
  // Names are compared and answered byte for byte, which needs a database that keeps bytes.
  const char* encoding = PQparameterStatus(conn, "server_encoding");
  if (!encoding || (std::string_view(encoding) != "UTF8" && std::string_view(encoding) != "SQL_ASCII")) {
    PQfinish(conn);
    throw std::runtime_error("the database must use the UTF8 encoding, not " +
                             std::string(encoding ? encoding : "an unknown one"));
  }
  // Notices ("already exists, skipping") are not worth a line on standard error.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  // Every statement is prepared once with parameters, and their plans hardly depend on the values
  // (index lookups, and walks within a band): planning them afresh on each run, as PostgreSQL does
  // by default when it finds the generic plan no cheaper, cost a random pick about as much as
  // running it.
  PGresult* set = PQexec(conn, (std::string("SET statement_timeout = ") + kStatementTimeoutMs +
                                "; SET plan_cache_mode = force_generic_plan")
                                   .c_str());
  const bool ok = set && PQresultStatus(set) == PGRES_COMMAND_OK;
  PQclear(set);
  if (!ok) {
    const std::string why = OneLine(PQerrorMessage(conn));
    PQfinish(conn);
    throw StoreUnavailable("cannot set up the database connection: " + why);
  }
  return conn;
}

// What a failed statement means for the caller: the connection is gone or the database did not
// answer in time (StoreUnavailable), or the statement itself failed (std::runtime_error).
std::exception_ptr StatementFailure(PGconn* conn, const PGresult* raw, bool* broken) {
  const std::string message = OneLine(raw ? PQresultErrorMessage(raw) : PQerrorMessage(conn));
  const char* field = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
  const std::string_view state = field ? field : "";
  if (PQstatus(conn) != CONNECTION_OK || state.starts_with("08") || state.starts_with("57P")) {
    *broken = true;
    return std::make_exception_ptr(StoreUnavailable("lost the database connection: " + message));
  }
  if (state == "57014") return std::make_exception_ptr(StoreUnavailable("the database did not answer in time"));
  return std::make_exception_ptr(std::runtime_error("PostgreSQL: " + message));
}

}  // namespace

// One connection with its prepared statements.
class PostgresLeaderboardStore::Session {
 public:
  explicit Session(const std::string& uri) : conn_(Connect(uri)) {}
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
    const char* field = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
    const std::string_view state = field ? field : "";
    if (PQstatus(conn_) == CONNECTION_OK) {
      if (state == "40001" || state == "40P01") throw Retry{};
      if (state == "23505") throw Conflict{};
    }
    std::rethrow_exception(StatementFailure(conn_, raw, &broken_));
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

PostgresLeaderboardStore::PostgresLeaderboardStore(const std::string& uri, int connections, int readLanes)
    : uri_(uri), unopened_(std::max(1, connections)), lanes_(std::max(1, readLanes)) {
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

namespace {

// The registration numbers as a PostgreSQL array literal.
std::string NumberArray(const std::vector<std::int64_t>& numbers) {
  std::string out = "{";
  for (const std::int64_t n : numbers) {
    if (out.size() > 1) out += ',';
    out += std::to_string(n);
  }
  out += '}';
  return out;
}

// The numbers to draw, from the answer to kPickInfo: nothing when the game is unknown.
std::vector<std::int64_t> PickFrom(const Result& info, int count) {
  if (info.Rows() == 0) return {};
  return PickNumbers(info.Int(0, 0), info.Null(0, 1) ? 0 : info.Int(0, 1), count);
}

std::vector<PlayerEntry> Entries(const Result& rows, bool withPlace) {
  std::vector<PlayerEntry> out;
  out.reserve(static_cast<std::size_t>(rows.Rows()));
  for (int r = 0; r < rows.Rows(); ++r) out.push_back({rows.Text(r, 0), rows.Int(r, 1), withPlace ? rows.Int(r, 2) : 0});
  return out;
}

PlayerEntry RatingOf(std::string name, const Result& row) { return {std::move(name), row.Int(0, 0), row.Int(0, 1)}; }

}  // namespace

std::vector<PlayerEntry> PostgresLeaderboardStore::RandomPlayers(std::string_view game, std::string_view exclude,
                                                                  int count) {
  auto session = Acquire();
  const std::string key(game);
  const std::vector<std::int64_t> chosen = PickFrom(session->Run(kPickInfo, Args2{key, std::string(exclude)}), count);
  if (chosen.empty()) return {};
  return Entries(session->Run(kPick, Args2{key, NumberArray(chosen)}), true);
}

std::vector<PlayerEntry> PostgresLeaderboardStore::Top(std::string_view game, int count) {
  if (count <= 0) return {};
  auto session = Acquire();
  return Entries(session->Run(kTop, Args2{std::string(game), std::to_string(count)}), false);
}

PlayerEntry PostgresLeaderboardStore::Rating(std::string_view game, std::string_view name) {
  auto session = Acquire();
  return RatingOf(std::string(name), session->Run(kRating, Args2{std::string(game), std::string(name)}));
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
  if (added > 0) session->Exec("VACUUM (ANALYZE) players, score_bands");
  return added;
}

namespace {

namespace asio = boost::asio;

// A read on its way through a Lane.
struct Call {
  Statement statement;
  std::array<std::string, 2> params;  // every read takes two
  std::function<void(Result&)> then;
  PendingReads::Failed failed;
  int rounds = 0;
  std::unique_ptr<PGresult, ClearResult> result;  // the first one, once it came back
};

// One connection of an event loop in pipeline mode: the reads handed to it during one round of the
// loop go out together, closed by one sync, and their answers come back in the same order, so
// neither the loop nor the database's process wakes once per statement. The connection is opened
// on first use and again after it broke (which fails the reads in flight with StoreUnavailable).
class Lane {
 public:
  Lane(const std::string& uri, asio::io_context& loop) : uri_(uri), loop_(loop), socket_(loop), watch_(loop) {}
  ~Lane() { Close(); }
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  // Reads sent and not yet answered.
  std::size_t InFlight() const { return sent_.size(); }
  // Sends `calls` (emptied) with whatever else waits here.
  void Take(std::deque<Call>& calls) {
    for (Call& call : calls) waiting_.push_back(std::move(call));
    calls.clear();
    Flush();
  }

 private:
  static constexpr std::array<Statement, 5> kReads{kScore, kRating, kTop, kPickInfo, kPick};
  // Rounds a read aborted by another one's failure before it (in the same round) goes again.
  static constexpr int kMaxAborts = 3;
  // A round not answered in this time means a database that stopped answering (its own timeout
  // ends each statement after 5 s): the connection is given up, so that reads fail rather than
  // pile up behind it.
  static constexpr auto kAnswerWait = std::chrono::seconds(10);

  // Sends once the handlers ready now have run.
  void PostFlush() {
    if (flushPosted_) return;
    flushPosted_ = true;
    asio::post(loop_, [this] { Flush(); });
  }

  void Flush() {
    flushPosted_ = false;
    if (waiting_.empty()) return;
    // A connection that lay idle and has something to read was closed by the server.
    if (conn_ && sent_.empty()) {
      pollfd p{PQsocket(conn_), POLLIN, 0};
      if (::poll(&p, 1, 0) != 0) Close();
    }
    if (!conn_) {
      try {
        Open();
      } catch (...) {
        const std::exception_ptr error = std::current_exception();
        std::deque<Call> failing = std::move(waiting_);
        waiting_.clear();
        for (Call& call : failing) call.failed(error);
        return;
      }
    }
    while (!waiting_.empty()) {
      Call& call = waiting_.front();
      const std::array<const char*, 2> values{call.params[0].c_str(), call.params[1].c_str()};
      if (!PQsendQueryPrepared(conn_, kStatements[call.statement].name, 2, values.data(), nullptr, nullptr, 0)) {
        return Broken();
      }
      ++call.rounds;
      sent_.push_back(std::move(call));
      waiting_.pop_front();
    }
    if (!PQpipelineSync(conn_)) return Broken();
    sent_.push_back(std::nullopt);
    rounds_.push_back(std::chrono::steady_clock::now());
    Watch();
    Send();
    if (conn_) Receive();
  }

  void Send() {
    const int left = PQflush(conn_);
    if (left < 0) return Broken();
    if (left == 0 || writing_) return;
    writing_ = true;
    socket_.async_wait(asio::posix::descriptor_base::wait_write, [this, gen = generation_](boost::system::error_code ec) {
      if (gen != generation_) return;
      writing_ = false;
      if (!ec) Send();
    });
  }

  void Receive() {
    if (reading_ || sent_.empty()) return;
    reading_ = true;
    socket_.async_wait(asio::posix::descriptor_base::wait_read, [this, gen = generation_](boost::system::error_code ec) {
      if (gen != generation_) return;
      reading_ = false;
      if (ec) return;
      if (!PQconsumeInput(conn_)) return Broken();
      Drain();
      if (!conn_) return;
      Send();
      if (conn_) Receive();
    });
  }

  // Hands every read whose answer is complete to its caller, in order.
  void Drain() {
    while (conn_ && !sent_.empty() && !PQisBusy(conn_)) {
      PGresult* raw = PQgetResult(conn_);
      std::optional<Call>& front = sent_.front();
      if (!front) {
        const bool synced = raw && PQresultStatus(raw) == PGRES_PIPELINE_SYNC;
        PQclear(raw);
        if (!synced) return Broken();  // out of step with the server: start afresh
        sent_.pop_front();
        rounds_.pop_front();
        continue;
      }
      if (raw) {
        if (!front->result) {
          front->result.reset(raw);
        } else {
          PQclear(raw);
        }
        continue;
      }
      Call call = std::move(*front);
      sent_.pop_front();
      Finish(std::move(call));
    }
  }

  void Finish(Call call) {
    const ExecStatusType status = call.result ? PQresultStatus(call.result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
      Result result(call.result.release());
      try {
        call.then(result);
      } catch (...) {
        call.failed(std::current_exception());
      }
      return;
    }
    if (status == PGRES_PIPELINE_ABORTED) {
      // Not run, because a statement before it in its round failed: it goes with the next round.
      if (call.rounds < kMaxAborts) {
        waiting_.push_back(std::move(call));
        return PostFlush();
      }
      return call.failed(std::make_exception_ptr(std::runtime_error("a read kept being aborted")));
    }
    bool broken = false;
    const std::exception_ptr error = StatementFailure(conn_, call.result.get(), &broken);
    call.failed(error);
    if (broken && conn_) Broken();
  }

  // Checks now and then that the oldest round is answered in time.
  void Watch() {
    if (watching_ || rounds_.empty()) return;
    watching_ = true;
    watch_.expires_at(rounds_.front() + kAnswerWait);
    watch_.async_wait([this, gen = generation_](boost::system::error_code ec) {
      if (gen != generation_) return;
      watching_ = false;
      if (ec) return;
      if (!rounds_.empty() && std::chrono::steady_clock::now() >= rounds_.front() + kAnswerWait) {
        return Broken("the database did not answer in time");
      }
      Watch();
    });
  }

  // The connection is lost: what was sent on it fails, what waits goes on a new one.
  void Broken(std::string why = {}) {
    if (why.empty()) why = conn_ ? "lost the database connection: " + OneLine(PQerrorMessage(conn_)) : "no connection";
    std::deque<std::optional<Call>> lost = std::move(sent_);
    sent_.clear();
    Close();
    const auto error = std::make_exception_ptr(StoreUnavailable(why));
    for (auto& call : lost) {
      if (call) call->failed(error);
    }
    if (!waiting_.empty()) PostFlush();
  }

  void Open() {
    PGconn* conn = Connect(uri_);
    for (const Statement s : kReads) {
      PGresult* prepared = PQprepare(conn, kStatements[s].name, kStatements[s].sql, 0, nullptr);
      const bool ok = prepared && PQresultStatus(prepared) == PGRES_COMMAND_OK;
      bool broken = false;
      const std::exception_ptr error = ok ? nullptr : StatementFailure(conn, prepared, &broken);
      PQclear(prepared);
      if (error) {
        PQfinish(conn);
        std::rethrow_exception(error);
      }
    }
    if (PQsetnonblocking(conn, 1) != 0 || PQenterPipelineMode(conn) != 1) {
      const std::string why = OneLine(PQerrorMessage(conn));
      PQfinish(conn);
      throw StoreUnavailable("cannot set up the database connection: " + why);
    }
    boost::system::error_code ec;
    socket_.assign(PQsocket(conn), ec);
    if (ec) {
      PQfinish(conn);
      throw StoreUnavailable("cannot watch the database connection: " + ec.message());
    }
    conn_ = conn;
  }

  void Close() {
    if (!conn_) return;
    ++generation_;  // the waits of this connection, cancelled here, run later and find it gone
    boost::system::error_code ec;
    socket_.cancel(ec);
    watch_.cancel();
    rounds_.clear();
    socket_.release();  // libpq closes the descriptor
    PQfinish(conn_);
    conn_ = nullptr;
    reading_ = writing_ = watching_ = false;
  }

  const std::string& uri_;
  asio::io_context& loop_;
  asio::posix::stream_descriptor socket_;
  asio::steady_timer watch_;
  PGconn* conn_ = nullptr;
  std::uint64_t generation_ = 0;
  bool flushPosted_ = false;
  bool reading_ = false;
  bool writing_ = false;
  bool watching_ = false;
  std::deque<std::chrono::steady_clock::time_point> rounds_;  // when each round in flight was sent
  std::deque<Call> waiting_;                // not sent yet
  std::deque<std::optional<Call>> sent_;    // in the order of their answers; nothing marks a sync
};

// The pending reads of one event loop over a few lanes, so that the database works on several of
// the loop's reads at once when they are slow (place counts): each round's reads go to the first
// lane with few in flight, else to the one with the fewest. Quick reads mostly share the first
// lane, in large rounds.
class ReadPipeline final : public PendingReads {
  static constexpr std::size_t kFewInFlight = 1;

 public:
  ReadPipeline(std::string uri, asio::io_context& loop, int lanes) : uri_(std::move(uri)), loop_(loop) {
    for (int i = 0; i < std::max(1, lanes); ++i) lanes_.push_back(std::make_unique<Lane>(uri_, loop));
  }

  void RandomPlayers(std::string game, std::string exclude, int count, Then<std::vector<PlayerEntry>> done,
                     Failed failed) override {
    std::string key = game;
    Submit(
        kPickInfo, {std::move(key), std::move(exclude)},
        [this, game = std::move(game), count, done = std::move(done), failed](Result& info) mutable {
          const std::vector<std::int64_t> chosen = PickFrom(info, count);
          if (chosen.empty()) return done({});
          Submit(
              kPick, {std::move(game), NumberArray(chosen)},
              [done = std::move(done)](Result& rows) { done(Entries(rows, true)); }, std::move(failed));
        },
        failed);
  }
  void Top(std::string game, int count, Then<std::vector<PlayerEntry>> done, Failed failed) override {
    Submit(
        kTop, {std::move(game), std::to_string(std::max(count, 0))},
        [done = std::move(done)](Result& rows) { done(Entries(rows, false)); }, std::move(failed));
  }
  void Rating(std::string game, std::string name, Then<PlayerEntry> done, Failed failed) override {
    std::string player = name;
    Submit(
        kRating, {std::move(game), std::move(player)},
        [name = std::move(name), done = std::move(done)](Result& row) { done(RatingOf(name, row)); },
        std::move(failed));
  }
  void Score(std::string game, std::string name, Then<std::int64_t> done, Failed failed) override {
    Submit(
        kScore, {std::move(game), std::move(name)},
        [done = std::move(done)](Result& row) { done(row.Rows() == 0 ? 0 : row.Int(0, 0)); }, std::move(failed));
  }

 private:
  void Submit(Statement statement, std::array<std::string, 2> params, std::function<void(Result&)> then,
              Failed failed) {
    waiting_.push_back({statement, std::move(params), std::move(then), std::move(failed), 0, nullptr});
    if (flushPosted_) return;
    flushPosted_ = true;
    // Once the handlers ready now have run, so that one round's reads go out together.
    asio::post(loop_, [this] {
      flushPosted_ = false;
      Lane* chosen = lanes_.front().get();
      for (const auto& lane : lanes_) {
        if (lane->InFlight() < kFewInFlight) {
          chosen = lane.get();
          break;
        }
        if (lane->InFlight() < chosen->InFlight()) chosen = lane.get();
      }
      chosen->Take(waiting_);
    });
  }

  const std::string uri_;
  asio::io_context& loop_;
  std::deque<Call> waiting_;
  bool flushPosted_ = false;
  // Last, so that the reads they still hold go before the rest.
  std::vector<std::unique_ptr<Lane>> lanes_;
};

}  // namespace

std::unique_ptr<PendingReads> PostgresLeaderboardStore::OpenPendingReads(boost::asio::io_context& loop) {
  return std::make_unique<ReadPipeline>(uri_, loop, lanes_);
}

}  // namespace services
