#pragma once
// The nickname field's rules, apart from the field's component so they build without the interface
// (game_leaderboard_protocol, fuzzed over edit sequences). NickInputField applies them.
#include <string>
#include <string_view>

namespace leaderboard::nick {

// The field takes one character more than it accepts, so an overflow shows.
inline int InputLimit(int maxChars) { return maxChars + 1; }
// Typing a character at `index` (in characters) makes the text too long.
inline bool Overflows(int index, int maxChars) { return index == maxChars; }
// A text in the field is accepted as the nickname: no longer than maxChars characters.
bool Accepts(std::string_view text, int maxChars);
// What the field keeps of a nickname set from outside (a stored or answered name): valid UTF-8
// (a malformed sequence becomes U+FFFD), cut to maxChars characters.
std::string Fitted(std::string_view text, int maxChars);

}  // namespace leaderboard::nick
