#pragma once
// Wall-clock times as scripts and the command line write them: "2024-05-01T12:30:00Z", with an
// optional fraction of a second and a zone of "Z" or "+HH:MM"/"-HH:MM" (none means UTC).
// Years 1970 to 2200.
#include <chrono>
#include <optional>
#include <string_view>

namespace inchworm {

std::optional<std::chrono::system_clock::time_point> ParseIso8601(std::string_view text);

}  // namespace inchworm
