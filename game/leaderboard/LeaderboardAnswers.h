#pragma once
// What the leaderboard server's answers give the screens, apart from the requests so it builds
// without the network or the interface (game_leaderboard_protocol, fuzzed on its own). Whatever a
// label shows from an answer passes through ShownText: valid UTF-8 without control characters,
// of a bounded length.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/leaderboard/ProtocolAddress.h"

namespace leaderboard {

// A decimal integer with an optional sign, blanks around it allowed; 0 for anything else.
int ParseScore(std::string_view text);

// The names a "rand_name" answer gives the random players search: its lines in order, at most
// `count` of them taken; an empty line is taken without a name and drops the next empty one. A
// line's first field is a name when it can stand for a nickname (IsNicknameAnswer).
std::vector<std::string> RandomPlayerNames(std::string_view answer, int count);

// Characters a label shows of a score or a place from an answer.
inline constexpr int kMaxScoreChars = 12;

// The rows of a "top10" answer for a panel of `rows` places: a line each, "name;score".
struct BestRow {
    std::string name;   // ShownText of at most kMaxNicknameChars
    std::string score;  // ShownText of at most kMaxScoreChars; empty when the line has none
};
std::vector<BestRow> TopRows(std::string_view answer, size_t rows);

// The player's own place from a "rating" answer, "place;score"; nothing when it has no score.
struct RatingPlace {
    std::string place;  // ShownText of at most kMaxScoreChars
    std::string score;  // likewise
};
std::optional<RatingPlace> ParseRating(std::string_view answer);

}  // namespace leaderboard
