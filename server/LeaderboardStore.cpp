/*
 * Random choices and name variants that do not depend on the kind of storage: a taken name gets a
 * number appended, registration numbers are picked for random lists, and seed players are drawn.
 * All of them draw from one generator per thread, seeded on first use, so concurrent callers share
 * no generator state and need no lock.
 */
#include "server/LeaderboardStore.h"

#include <algorithm>
#include <random>

#include "server/TextRules.h"

namespace services {
namespace {

std::mt19937& Rng() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng()); }

// The first `maxChars` code points of valid UTF-8 text.
std::string_view TruncateUtf8(std::string_view text, std::size_t maxChars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character; any other starts one, so the cut falls
    // between characters.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == maxChars) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

std::size_t CountUtf8(std::string_view text) {
  std::size_t chars = 0;
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return chars;
}

}  // namespace

std::string NameVariant(std::string_view name, int attempt) {
  const int digits = attempt < 16 ? 4 : attempt < 32 ? 6 : 9;
  const int hi = digits == 4 ? 9999 : digits == 6 ? 999999 : 999999999;
  const std::string suffix = std::to_string(Uniform(1, hi));
  // The suffix is ASCII, one byte per character, so its size counts characters: with 32 allowed,
  // "4821" leaves 28 for the name.
  const std::size_t room = kMaxNameChars - suffix.size();
  std::string candidate(CountUtf8(name) > room ? TruncateUtf8(name, room) : name);
  candidate += suffix;
  return candidate;
}

std::vector<std::int64_t> PickNumbers(std::int64_t players, std::int64_t skip, int count) {
  const std::int64_t available = players - (skip >= 1 && skip <= players ? 1 : 0);
  const auto k = static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, available)));
  std::vector<std::int64_t> chosen;
  // Shuffling the whole list suits small games and large picks; otherwise repeated draws do, as
  // fewer than a quarter of the numbers are ever excluded. With k = 10, 56 players are shuffled
  // and 57 are drawn from.
  if (static_cast<std::int64_t>(4 * k + 16) >= players) {
    for (std::int64_t s = 1; s <= players; ++s) {
      if (s != skip) chosen.push_back(s);
    }
    std::shuffle(chosen.begin(), chosen.end(), Rng());
    chosen.resize(k);
  } else {
    chosen.reserve(k);
    std::uniform_int_distribution<std::int64_t> pick(1, players);
    while (chosen.size() < k) {
      const std::int64_t s = pick(Rng());
      if (s != skip && std::find(chosen.begin(), chosen.end(), s) == chosen.end()) chosen.push_back(s);
    }
  }
  return chosen;
}

std::vector<SeedPlayer> DrawSeedPlayers(const std::vector<std::string>& names, int count) {
  std::vector<const std::string*> usable;
  for (const auto& name : names) {
    if (!CheckName(name)) usable.push_back(&name);
  }
  std::vector<SeedPlayer> out;
  if (usable.empty()) return out;
  for (int i = 0; i < count; ++i) {
    const std::string& name = *usable[static_cast<std::size_t>(Uniform(0, static_cast<int>(usable.size()) - 1))];
    // Squared draws: many modest scores, a few high ones, as on a real list.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(Rng());
    // A draw of 0.5 gives 5000, so about half the scores fall below that.
    out.push_back({name, static_cast<std::int32_t>(u * u * 20000.0)});
  }
  return out;
}

}  // namespace services
