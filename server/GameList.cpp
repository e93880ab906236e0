/*
 * Keeps players in memory under numbers that start at 1, with an index by name and a ranking
 * sorted by negated score, then number. Each change has to update these views together.
 */
#include "server/GameList.h"

#include <limits>

namespace services {

// Returns 0 for an unknown name, which is never a valid number.
std::int64_t GameList::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? 0 : it->second;
}

std::int64_t GameList::Add(std::string name, std::int64_t score) {
  const std::int64_t number = size() + 1;
  byName_.emplace(name, number);
  players_.push_back({std::move(name), score});
  ranking_.insert({-score, number});
  return number;
}

// The old key must go while p.score still holds the old score.
void GameList::SetScore(std::int64_t number, std::int64_t score) {
  Player& p = players_[static_cast<std::size_t>(number - 1)];
  ranking_.erase({-p.score, number});
  p.score = score;
  ranking_.insert({-score, number});
}

void GameList::Rename(std::int64_t number, std::string name) {
  Player& p = players_[static_cast<std::size_t>(number - 1)];
  byName_.erase(p.name);
  byName_.emplace(name, number);
  p.name = std::move(name);
}

// Equal scores share a place: with 50, 40 and 40, both 40s are second.
std::int64_t GameList::PlaceOf(std::int64_t score) const {
  // Keys below (-score, lowest) are exactly the strictly higher scores.
  return static_cast<std::int64_t>(ranking_.order_of_key({-score, std::numeric_limits<std::int64_t>::min()})) + 1;
}

std::vector<std::int64_t> GameList::Best(std::size_t count) const {
  std::vector<std::int64_t> out;
  for (auto it = ranking_.begin(); it != ranking_.end() && out.size() < count; ++it) out.push_back(it->second);
  return out;
}

}  // namespace services
