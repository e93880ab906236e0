#pragma once
// Nicknames and scores per game key: what the leaderboard protocol asks of its storage. Two stores
// answer it: SqliteLeaderboardStore (one file, mirrored in memory, held by one process) and
// PostgresLeaderboardStore (a shared database server, so that several processes can serve one list).
// Both are safe to use from many threads at once. Storage failures throw std::runtime_error;
// StoreUnavailable when the database cannot be reached at the moment (worth trying again later).
//
// Places on a game's list count from 1, best score first; equal scores share the best place among
// them (1 + the number of players with a strictly higher score). Lists with equal scores put the
// player registered first before the others.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace services {

struct PlayerEntry {
  std::string name;
  std::int64_t score = 0;
  std::int64_t place = 0;  // on the game's list, from 1
};

class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The reads of a store whose answers wait for a database server, answered later instead of holding
// the calling thread, so that one event loop keeps many requests in flight. Each event loop opens
// its own (LeaderboardStore::OpenPendingReads) and calls it only from that loop. A call answers
// through exactly one of its two callbacks, on that loop and never before the call returns; the
// failure is what the store's own call of that name would have thrown.
class PendingReads {
 public:
  template <class T>
  using Then = std::function<void(T)>;
  using Failed = std::function<void(std::exception_ptr)>;

  virtual ~PendingReads() = default;
  virtual void RandomPlayers(std::string game, std::string exclude, int count, Then<std::vector<PlayerEntry>> done,
                             Failed failed) = 0;
  virtual void Top(std::string game, int count, Then<std::vector<PlayerEntry>> done, Failed failed) = 0;
  virtual void Rating(std::string game, std::string name, Then<PlayerEntry> done, Failed failed) = 0;
  virtual void Score(std::string game, std::string name, Then<std::int64_t> done, Failed failed) = 0;
};

class LeaderboardStore {
 public:
  virtual ~LeaderboardStore() = default;

  // Registers `name`, or a free variant of it (a number appended, the name shortened to keep 32
  // characters) when it is taken; answers the registered name.
  virtual std::string Register(std::string_view game, std::string_view name) = 0;
  // Renames the player `oldName` to `newName` and answers the name now held: `newName`, or
  // `oldName` when `newName` belongs to someone else. An unknown `oldName` registers `newName`.
  virtual std::string ChangeName(std::string_view game, std::string_view oldName, std::string_view newName) = 0;

  // Up to `count` players chosen at random, never `exclude`.
  virtual std::vector<PlayerEntry> RandomPlayers(std::string_view game, std::string_view exclude, int count) = 0;
  // The best `count` players, best first (places left at 0: the list order gives them).
  virtual std::vector<PlayerEntry> Top(std::string_view game, int count) = 0;
  // The player's score and place; an unknown player has score 0 and the place a score of 0 would get.
  virtual PlayerEntry Rating(std::string_view game, std::string_view name) = 0;
  // The player's score; 0 for an unknown player.
  virtual std::int64_t Score(std::string_view game, std::string_view name) = 0;

  // Sets the score, registering an unknown player.
  virtual void SetScore(std::string_view game, std::string_view name, std::int32_t score) = 0;
  // Adds to the score, registering an unknown player with 0 first. Answers false, changing
  // nothing, when the sum would leave the 32-bit range.
  virtual bool AddScore(std::string_view game, std::string_view name, std::int32_t points) = 0;

  virtual std::int64_t PlayerCount(std::string_view game) = 0;
  // Gives a game key without players `count` generated players: names drawn from `names` (free
  // variants when a name repeats), random scores. Answers the number added (0 when the key has
  // players already).
  virtual int Seed(std::string_view game, const std::vector<std::string>& names, int count) = 0;

  // Where the data lives, for log lines (never a password).
  virtual std::string Description() const = 0;

  // Reads that do not hold the thread of `loop`, for that loop alone; nothing when the store's
  // answers never wait (then its own calls are as fast).
  virtual std::unique_ptr<PendingReads> OpenPendingReads(boost::asio::io_context& loop) {
    (void)loop;
    return nullptr;
  }
};

// `db` names the store: a PostgreSQL connection URI ("postgresql://..." or "postgres://...") or else
// a SQLite file. `connections` bounds the PostgreSQL connections held at once for writes;
// `readConnections` more per event loop serve its pending reads.
std::unique_ptr<LeaderboardStore> OpenLeaderboardStore(const std::string& db, int connections, int readConnections = 2);
bool IsPostgresAddress(std::string_view db);

// Shared by the stores so that both hand out names and seeds alike.
inline constexpr int kNameVariantAttempts = 48;
// The `attempt`-th candidate for a free variant of a taken `name`: short numbers first, longer ones
// once many variants of the name exist.
std::string NameVariant(std::string_view name, int attempt);
struct SeedPlayer {
  std::string name;
  std::int32_t score = 0;
};
// Up to `count` distinct registration numbers from 1..`players`, uniformly at random, never `skip`.
std::vector<std::int64_t> PickNumbers(std::int64_t players, std::int64_t skip, int count);
// `count` players with names drawn from the valid ones of `names` (none when there is none).
std::vector<SeedPlayer> DrawSeedPlayers(const std::vector<std::string>& names, int count);

}  // namespace services
