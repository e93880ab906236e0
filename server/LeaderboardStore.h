#pragma once
// Nicknames and scores per game key, kept in one SQLite file (WAL journal) and mirrored in memory.
// The file is the durable store; every read is answered from memory. The store holds the file
// exclusively while it exists, so no other writer can put the two out of step.
// Safe to use from many threads at once: reads share a lock; a write holds it alone, changes the
// file first and memory only after the file accepted the change, so a failed write changes nothing.
// Storage failures throw std::runtime_error.
//
// Places on a game's list count from 1, best score first; equal scores share the best place among
// them (1 + the number of players with a strictly higher score). Lists with equal scores put the
// player registered first before the others.

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/GameList.h"

namespace services {

struct PlayerEntry {
  std::string name;
  std::int64_t score = 0;
  std::int64_t place = 0;  // on the game's list, from 1
};

class LeaderboardStore {
 public:
  // Opens or creates the database file and reads it into memory; throws when it cannot (also when
  // another store, in this process or another, holds the file).
  explicit LeaderboardStore(const std::string& path);
  ~LeaderboardStore();
  LeaderboardStore(const LeaderboardStore&) = delete;
  LeaderboardStore& operator=(const LeaderboardStore&) = delete;

  // Registers `name`, or a free variant of it (a number appended, the name shortened to keep 32
  // characters) when it is taken; answers the registered name.
  std::string Register(std::string_view game, std::string_view name);
  // Renames the player `oldName` to `newName` and answers the name now held: `newName`, or
  // `oldName` when `newName` belongs to someone else. An unknown `oldName` registers `newName`.
  std::string ChangeName(std::string_view game, std::string_view oldName, std::string_view newName);

  // Up to `count` players chosen at random, never `exclude`.
  std::vector<PlayerEntry> RandomPlayers(std::string_view game, std::string_view exclude, int count);
  // The best `count` players, best first (places left at 0: the list order gives them).
  std::vector<PlayerEntry> Top(std::string_view game, int count);
  // The player's score and place; an unknown player has score 0 and the place a score of 0 would get.
  PlayerEntry Rating(std::string_view game, std::string_view name);
  // The player's score; 0 for an unknown player.
  std::int64_t Score(std::string_view game, std::string_view name);

  // Sets the score, registering an unknown player.
  void SetScore(std::string_view game, std::string_view name, std::int32_t score);
  // Adds to the score, registering an unknown player with 0 first. Answers false, changing
  // nothing, when the sum would leave the 32-bit range.
  bool AddScore(std::string_view game, std::string_view name, std::int32_t points);

  std::int64_t PlayerCount(std::string_view game);
  // Gives a game key without players `count` generated players: names drawn from `names` (free
  // variants when a name repeats), random scores. Answers the number added (0 when the key has
  // players already).
  int Seed(std::string_view game, const std::vector<std::string>& names, int count);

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

  std::unique_ptr<Connection> db_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, GameList, KeyHash, std::equal_to<>> games_;
};

}  // namespace services
