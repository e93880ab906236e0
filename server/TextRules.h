#pragma once
// Checks on the texts the services accept from clients: nicknames, game keys and decimal numbers.
// Each check answers the reason for a refusal, or nothing when the text is acceptable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services {

inline constexpr std::size_t kMaxNameChars = 32;  // code points
inline constexpr std::size_t kMaxGameKeyChars = 64;

// A nickname: valid UTF-8, 1 to 32 code points, no control character, no ";" (it would split the
// answers' fields), no blank at either end (never trimmed: the client compares the answer with what
// it sent).
std::optional<std::string> CheckName(std::string_view name);

// A game key: the same rules as a name, up to 64 code points.
std::optional<std::string> CheckGameKey(std::string_view key);

// A decimal integer with an optional "-" sign, nothing else, within [min, max].
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max);

}  // namespace services
