#pragma once
// Where a JSON text stops being readable: the path of the value being read when the parser gave up
// ("cells[2].coord.x", empty at the top level) and the parser's own reason. Loaders of designer
// files use it so that every fault, a number beyond a double's range included, names its field.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct JsonFault {
    std::string field;   // dotted path with [index] for list entries
    std::string detail;  // "number overflow parsing '1e400'", "syntax error ..."
};

// A member name as a piece of a field path: control characters escaped as JSON writes them and at
// most kMaxKeyShown bytes, so a hostile key can neither break a one-line message nor flood it.
inline constexpr std::size_t kMaxKeyShown = 64;
std::string JsonKeyShown(std::string_view key);

// Parses text once more with a path-tracking reader; nothing when the text is valid JSON. Nesting
// deeper than maxDepth is a fault too, so hostile text cannot exhaust the stack.
std::optional<JsonFault> FindJsonFault(std::string_view text, std::size_t maxDepth = 64);

}  // namespace engine
