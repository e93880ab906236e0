#include "server/LeaderboardProtocol.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "server/TextRules.h"

namespace services {
namespace {

constexpr int kMaxRandomCount = 100;
constexpr int kTopCount = 10;

// Thrown for a request the client must fix; becomes a 400 answer.
struct BadRequest {
  std::string reason;
};

class Args {
 public:
  explicit Args(const std::multimap<std::string, std::string>& query) : query_(query) {}

  std::optional<std::string> Optional(const std::string& key) const {
    const auto [first, last] = query_.equal_range(key);
    if (first == last) return std::nullopt;
    if (std::next(first) != last) throw BadRequest{"argument " + key + " is repeated"};
    return first->second;
  }

  std::string Required(const std::string& key) const {
    auto value = Optional(key);
    if (!value) throw BadRequest{"missing argument " + key};
    return *value;
  }

  std::string Name(const std::string& key) const {
    std::string value = Required(key);
    if (auto why = CheckName(value)) throw BadRequest{key + ": " + *why};
    return value;
  }

  std::int64_t Integer(const std::string& key, std::int64_t min, std::int64_t max) const {
    const std::string value = Required(key);
    const auto parsed = ParseInteger(value, min, max);
    if (!parsed) {
      throw BadRequest{key + " must be a decimal integer from " + std::to_string(min) + " to " + std::to_string(max)};
    }
    return *parsed;
  }

  std::int32_t Score(const std::string& key) const {
    return static_cast<std::int32_t>(
        Integer(key, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }

 private:
  const std::multimap<std::string, std::string>& query_;
};

std::string Lines(const std::vector<PlayerEntry>& players, bool withPlace) {
  std::string out;
  for (const auto& p : players) {
    if (!out.empty()) out += '\n';
    out += p.name;
    out += ';';
    out += std::to_string(p.score);
    if (withPlace) {
      out += ';';
      out += std::to_string(p.place);
    }
  }
  return out;
}

Reply Ok(std::string body) { return {200, std::move(body), {}}; }

}  // namespace

Reply LeaderboardProtocol::Answer(const std::multimap<std::string, std::string>& query) const {
  try {
    const Args args(query);
    const std::string action = args.Required("action");
    const std::string game = args.Required("game");
    if (auto why = CheckGameKey(game)) throw BadRequest{*why};

    if (action == "user") return Ok(store_.Register(game, args.Name("name")));
    if (action == "change_name") {
      const std::string oldName = args.Name("old_name");
      return Ok(store_.ChangeName(game, oldName, args.Name("new_name")));
    }
    if (action == "rand_name") {
      const bool hasName = args.Optional("name").has_value();
      const bool hasCount = args.Optional("count").has_value();
      if (!hasName && !hasCount) {
        const auto one = store_.RandomPlayers(game, {}, 1);
        if (one.empty()) return {404, "no players for this game\n", {}};
        return Ok(Lines(one, true));
      }
      if (hasName != hasCount) throw BadRequest{"rand_name takes both name and count, or neither"};
      const std::string name = args.Name("name");
      const auto count = static_cast<int>(args.Integer("count", 1, kMaxRandomCount));
      return Ok(Lines(store_.RandomPlayers(game, name, count), true));
    }
    if (action == "get_score") return Ok(std::to_string(store_.Score(game, args.Name("name"))));
    if (action == "set_score") {
      const std::string name = args.Name("name");
      store_.SetScore(game, name, args.Score("count"));
      return Ok("0");
    }
    if (action == "add_score") {
      const std::string name = args.Name("name");
      if (!store_.AddScore(game, name, args.Score("count"))) {
        throw BadRequest{"the score would leave the 32-bit range"};
      }
      return Ok("0");
    }
    if (action == "top10") return Ok(Lines(store_.Top(game, kTopCount), false));
    if (action == "rating") {
      const PlayerEntry entry = store_.Rating(game, args.Name("name"));
      return Ok(std::to_string(entry.place) + ";" + std::to_string(entry.score));
    }
    throw BadRequest{"unknown action"};
  } catch (const BadRequest& bad) {
    return {400, bad.reason + "\n", {}};
  } catch (const StoreUnavailable& e) {
    return {503, "the database is unavailable, try again later\n", e.what()};
  } catch (const std::runtime_error& e) {
    return {500, "storage error\n", e.what()};
  }
}

}  // namespace services
