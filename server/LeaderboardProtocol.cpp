/*
 * Turns the arguments of one request into a store call and its outcome into a status and plain
 * text. Writes run on the store straight away, inside the block that turns exceptions into
 * refusals; a read is only packed into a closure there and started after it, on the caller's
 * pending reads or, without them, on an adapter that calls the store directly. Both ways end in
 * the same `done` callback. Arguments are checked before the store is called, so a refused
 * argument changes nothing.
 */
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

// Keeps a reference to the query, so it must not outlive it; the values it returns are copies.
class Args {
 public:
  explicit Args(const std::multimap<std::string, std::string>& query) : query_(query) {}

  // Presence is what counts: a key with an empty value gives an empty string, and a repeated key
  // is refused even when both values agree.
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
    // Each entry adds at least its semicolon, so `out` is empty only before the first. Two players
    // with places give "a;5;1", a line feed, "b;3;2"; no players give an empty string.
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

// A failure of the request or of its store call, as an answer.
Reply Failure(std::exception_ptr error) {
  // Rethrowing lets the handlers choose by type. StoreUnavailable derives from std::runtime_error,
  // so it has to be caught first or it would answer 500 instead of 503. For server-side failures
  // the exception's own text goes into the note, while the body stays general.
  try {
    std::rethrow_exception(error);
  } catch (const BadRequest& bad) {
    return {400, bad.reason + "\n", {}};
  } catch (const StoreUnavailable& e) {
    return {503, "the database is unavailable, try again later\n", e.what()};
  } catch (const std::runtime_error& e) {
    return {500, "storage error\n", e.what()};
  } catch (const std::exception& e) {
    return {500, "internal error\n", e.what()};
  }
}

// The store's own reads behind the interface of pending ones, answered before they return.
class ReadsNow final : public PendingReads {
 public:
  explicit ReadsNow(LeaderboardStore& store) : store_(store) {}
  void RandomPlayers(std::string game, std::string exclude, int count, Then<std::vector<PlayerEntry>> done,
                     Failed failed) override {
    Run([&] { return store_.RandomPlayers(game, exclude, count); }, done, failed);
  }
  void Top(std::string game, int count, Then<std::vector<PlayerEntry>> done, Failed failed) override {
    Run([&] { return store_.Top(game, count); }, done, failed);
  }
  void Rating(std::string game, std::string name, Then<PlayerEntry> done, Failed failed) override {
    Run([&] { return store_.Rating(game, name); }, done, failed);
  }
  void Score(std::string game, std::string name, Then<std::int64_t> done, Failed failed) override {
    Run([&] { return store_.Score(game, name); }, done, failed);
  }

 private:
  // Calls `done` outside the try block, so that an exception thrown by `done` is not reported
  // through `failed` as well, which would answer twice.
  template <class F, class T>
  static void Run(F&& read, const Then<T>& done, const Failed& failed) {
    std::optional<T> value;
    try {
      value.emplace(read());
    } catch (...) {
      return failed(std::current_exception());
    }
    done(std::move(*value));
  }

  LeaderboardStore& store_;
};

}  // namespace

Reply LeaderboardProtocol::Answer(const std::multimap<std::string, std::string>& query) const {
  Reply reply;
  ReadsNow now(store_);
  // ReadsNow answers before its call returns, so the callback has filled `reply` by the next line,
  // while the captured reference is still valid.
  Answer(query, &now, [&](Reply r) { reply = std::move(r); });
  return reply;
}

void LeaderboardProtocol::Answer(const std::multimap<std::string, std::string>& query, PendingReads* reads,
                                 std::function<void(Reply)> done) const {
  ReadsNow now(store_);
  // The stack object can stand in because it is used only until read() returns, at the end of this
  // function.
  if (!reads) reads = &now;
  const PendingReads::Failed failed = [done](std::exception_ptr error) { done(Failure(error)); };
  // A read starts once the request is known to be sound, outside the refusals below, so that
  // `done` runs exactly once.
  std::function<void()> read;
  Reply reply;
  try {
    const Args args(query);
    const std::string action = args.Required("action");
    const std::string game = args.Required("game");
    if (auto why = CheckGameKey(game)) throw BadRequest{*why};

    if (action == "user") {
      reply = Ok(store_.Register(game, args.Name("name")));
    } else if (action == "change_name") {
      const std::string oldName = args.Name("old_name");
      reply = Ok(store_.ChangeName(game, oldName, args.Name("new_name")));
    } else if (action == "rand_name") {
      const bool hasName = args.Optional("name").has_value();
      const bool hasCount = args.Optional("count").has_value();
      if (!hasName && !hasCount) {
        // Captures copies, since a pending read may answer after this function has returned and
        // its locals are gone.
        read = [=] {
          reads->RandomPlayers(
              game, {}, 1,
              [done](std::vector<PlayerEntry> one) {
                done(one.empty() ? Reply{404, "no players for this game\n", {}} : Ok(Lines(one, true)));
              },
              failed);
        };
      } else {
        if (hasName != hasCount) throw BadRequest{"rand_name takes both name and count, or neither"};
        const std::string name = args.Name("name");
        const auto count = static_cast<int>(args.Integer("count", 1, kMaxRandomCount));
        read = [=] {
          reads->RandomPlayers(
              game, name, count, [done](std::vector<PlayerEntry> some) { done(Ok(Lines(some, true))); }, failed);
        };
      }
    } else if (action == "get_score") {
      const std::string name = args.Name("name");
      read = [=] {
        reads->Score(game, name, [done](std::int64_t score) { done(Ok(std::to_string(score))); }, failed);
      };
    } else if (action == "set_score") {
      const std::string name = args.Name("name");
      store_.SetScore(game, name, args.Score("count"));
      reply = Ok("0");
    } else if (action == "add_score") {
      const std::string name = args.Name("name");
      // A false answer means nothing was stored: a score of 2147483647 plus 1 is refused with 400
      // by the handler below.
      if (!store_.AddScore(game, name, args.Score("count"))) {
        throw BadRequest{"the score would leave the 32-bit range"};
      }
      reply = Ok("0");
    } else if (action == "top10") {
      read = [=] {
        // Top leaves each place at 0, so the places are not printed.
        reads->Top(game, kTopCount, [done](std::vector<PlayerEntry> best) { done(Ok(Lines(best, false))); }, failed);
      };
    } else if (action == "rating") {
      const std::string name = args.Name("name");
      read = [=] {
        reads->Rating(
            game, name,
            [done](PlayerEntry entry) { done(Ok(std::to_string(entry.place) + ";" + std::to_string(entry.score))); },
            failed);
      };
    } else {
      throw BadRequest{"unknown action"};
    }
  } catch (...) {
    reply = Failure(std::current_exception());
  }
  // `read` is set as the last step of its branch, so after an exception it is empty and `reply`
  // holds the refusal. When it is set, `reply` is still the default one and must not be sent.
  if (read) return read();
  done(std::move(reply));
}

}  // namespace services
