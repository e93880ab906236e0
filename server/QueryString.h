#pragma once
// The request target's query as the services read it, apart from the HTTP layer so it is fuzzed
// on its own.
#include <map>
#include <string>
#include <string_view>

namespace services {

// Percent-decoding as the game's clients have always been answered: "%XX" is a byte, "%uXXXX" a
// code point in UTF-8, "+" a blank when `plusIsSpace` (query arguments); a "%" without hex digits
// stays as it is.
std::string DecodePercent(std::string_view s, bool plusIsSpace);

// Query arguments by decoded key; a key may repeat (the protocol refuses that, even when alike).
std::multimap<std::string, std::string> ParseQuery(std::string_view query);

}  // namespace services
