#pragma once
// A moment written as the device's local date and time with its offset from UTC, to the second:
// "2026-12-23T10:00:00+01:00". The offset makes the text name one exact moment, so a stamp written
// before a daylight-saving change (or in another time zone) reads back to the same instant.
//
// Parsing is strict: exactly this form, real calendar dates, offsets below 24 hours, and only
// moments the system clock can hold. Anything else is rejected, never guessed at.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

class LocalTimeStamp {
public:
    using time_point = std::chrono::system_clock::time_point;

    static constexpr size_t kLength = 25;  // "YYYY-MM-DDTHH:MM:SS+HH:MM"

    // The local form of `t` (fractions of a second dropped) in the current time zone (TZ). Empty
    // when the moment has no local form with a four-digit year.
    static std::string Format(time_point t);

    static std::optional<time_point> Parse(std::string_view text);
};
