#pragma once
// The players of one game key, held in memory: by registration number (1, 2, 3... without gaps),
// by name and by score. Places and best-first lists come from an order-statistics tree, so each
// is a logarithmic look-up instead of a walk down the list.
// Not synchronised: LeaderboardStore guards it.

#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace services {

class GameList {
 public:
  struct Player {
    std::string name;
    std::int64_t score = 0;
  };

  std::int64_t size() const { return static_cast<std::int64_t>(players_.size()); }
  // The registration number of `name`; 0 when no player has it.
  std::int64_t Find(std::string_view name) const;
  // The player with registration number `number` (1..size()).
  const Player& At(std::int64_t number) const { return players_[static_cast<std::size_t>(number - 1)]; }

  // Appends a player (the name must be free); answers its registration number.
  std::int64_t Add(std::string name, std::int64_t score);
  void SetScore(std::int64_t number, std::int64_t score);
  // Gives the player a free name.
  void Rename(std::int64_t number, std::string name);

  // 1 + the number of players with a strictly higher score.
  std::int64_t PlaceOf(std::int64_t score) const;
  // Registration numbers of the best `count` players, best first; equal scores in registration order.
  std::vector<std::int64_t> Best(std::size_t count) const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // (-score, number): ascending order is best first, ties in registration order.
  using Key = std::pair<std::int64_t, std::int64_t>;
  using Ranking = __gnu_pbds::tree<Key, __gnu_pbds::null_type, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                   __gnu_pbds::tree_order_statistics_node_update>;

  std::vector<Player> players_;
  std::unordered_map<std::string, std::int64_t, NameHash, std::equal_to<>> byName_;
  Ranking ranking_;
};

}  // namespace services
