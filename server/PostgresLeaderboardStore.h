#pragma once
// The leaderboard over a PostgreSQL server that any number of service instances share. It keeps no
// player data of its own: every answer is read from the database and every write is one statement
// or one transaction, so two instances can never contradict each other. Registrations that race for
// a name end with one owner (a unique name per game key); additions are done by the database.
//
// Connections come from a small pool (at most `connections` open at once, opened when needed). A
// connection that the server dropped (a restart) is replaced on its next use; while the server
// cannot be reached, calls throw StoreUnavailable at once instead of waiting. Each event loop may
// also hold one connection for its pending reads (OpenPendingReads), which pipeline the reads of
// many requests on it.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/LeaderboardStore.h"

namespace services {

class PostgresLeaderboardStore final : public LeaderboardStore {
 public:
  // Connects to `uri` (a libpq connection URI without a password: libpq takes it from PGPASSWORD or
  // the password file), creates the tables when absent and checks their version; throws when any
  // of that fails.
  // At most `connections` for the calls below, and `readLanes` more per event loop that opens
  // pending reads.
  PostgresLeaderboardStore(const std::string& uri, int connections, int readLanes);
  ~PostgresLeaderboardStore() override;
  PostgresLeaderboardStore(const PostgresLeaderboardStore&) = delete;
  PostgresLeaderboardStore& operator=(const PostgresLeaderboardStore&) = delete;

  std::string Register(std::string_view game, std::string_view name) override;
  std::string ChangeName(std::string_view game, std::string_view oldName, std::string_view newName) override;

  std::vector<PlayerEntry> RandomPlayers(std::string_view game, std::string_view exclude, int count) override;
  std::vector<PlayerEntry> Top(std::string_view game, int count) override;
  PlayerEntry Rating(std::string_view game, std::string_view name) override;
  std::int64_t Score(std::string_view game, std::string_view name) override;

  void SetScore(std::string_view game, std::string_view name, std::int32_t score) override;
  bool AddScore(std::string_view game, std::string_view name, std::int32_t points) override;

  std::int64_t PlayerCount(std::string_view game) override;
  int Seed(std::string_view game, const std::vector<std::string>& names, int count) override;

  // "PostgreSQL database D on H, port P".
  std::string Description() const override { return description_; }

  // Over a connection of the loop's own, apart from the pool.
  std::unique_ptr<PendingReads> OpenPendingReads(boost::asio::io_context& loop) override;

 private:
  class Session;
  class Lease;

  Lease Acquire();
  void Release(std::unique_ptr<Session> session);

  std::string uri_;
  std::string description_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<std::unique_ptr<Session>> idle_;
  int unopened_ = 0;  // connections that may still be opened
  int lanes_ = 1;
};

}  // namespace services
