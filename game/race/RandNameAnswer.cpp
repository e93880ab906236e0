// The "rand_name" answer of the simulated service, apart from the service's requests so it builds
// without the network or the interface (game_race_answers, fuzzed on its own).
#include <cctype>
#include <cstdint>
#include <limits>

#include "engine/core/Random.h"
#include "game/race/PseudoMultiPlayer.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

int32_t PseudoMultiPlayer::ParseField(std::string_view text) {
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front()))) return 0;
    int64_t value = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        value = value * 10 + (c - '0');
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(value);
}

std::vector<PseudoUser> PseudoMultiPlayer::ParseUsers(std::string_view text, int count) {
    std::vector<PseudoUser> users;
    int taken = 0;
    for (const std::string& line : leaderboard::SplitAnswer(text, '\n')) {
        if (taken >= count) break;
        if (line.empty()) continue;
        ++taken;
        PseudoUser u;
        u.score = engine::Random::Range(0, 10000);
        u.position = engine::Random::Range(0, 1000);
        const std::vector<std::string> fields = leaderboard::SplitAnswer(line, ';');
        u.name = fields[0];
        // A name that could not be shown or stored counts as an empty one.
        if (!leaderboard::IsNicknameAnswer(u.name)) u.name.clear();
        if (fields.size() > 1) u.score = ParseField(fields[1]);
        if (fields.size() > 2) u.position = ParseField(fields[2]);
        if (!u.name.empty()) users.push_back(std::move(u));
    }
    return users;
}
