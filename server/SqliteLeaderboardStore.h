#pragma once
// The leaderboard kept in one SQLite file (WAL journal) and mirrored in memory: the embedded store.
// The file is the durable store; every read is answered from memory. The store holds the file
// exclusively while it exists, so no other writer can put the two out of step.
// Safe to use from many threads at once: reads share a lock; a write holds it alone, changes the
// file first and memory only after the file accepted the change, so a failed write changes nothing.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/GameList.h"
#include "server/LeaderboardStore.h"

namespace services {

class SqliteLeaderboardStore final : public LeaderboardStore {
 public:
  // Opens or creates the database file and reads it into memory; throws when it cannot (also when
  // another store, in this process or another, holds the file).
  explicit SqliteLeaderboardStore(const std::string& path);
  ~SqliteLeaderboardStore() override;
  SqliteLeaderboardStore(const SqliteLeaderboardStore&) = delete;
  SqliteLeaderboardStore& operator=(const SqliteLeaderboardStore&) = delete;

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
  std::string Description() const override { return "SQLite database " + path_; }

 private:
  struct Connection;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void Load();
  // The game's list, or nullptr when it has no players. The caller holds the lock.
  const GameList* Find(std::string_view game) const;
  GameList* Find(std::string_view game);
  // Stores a new player with a free name, then lists it; answers its registration number. The
  // caller holds the lock alone.
  std::int64_t Insert(std::string_view game, std::string_view name, std::int64_t score);

  std::string path_;
  std::unique_ptr<Connection> db_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, GameList, KeyHash, std::equal_to<>> games_;
};

}  // namespace services
