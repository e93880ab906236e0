/*
 * Converts a clock moment to a fixed-width local time text with its UTC offset, such as
 * 1970-01-02T01:00:00+02:00, and back. Parse uses the offset in the text, not the device's time
 * zone, so a stamp names the same moment after the zone changes. Format drops fractions of a
 * second. Failure comes back as an empty text from Format and as nullopt from Parse.
 */
#include "game/meta/LocalTimeStamp.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

// Digits at text[pos .. pos+count), or -1 when any of them is not a digit.
int Digits(std::string_view text, size_t pos, size_t count) {
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string LocalTimeStamp::Format(time_point t) {
    // Floor rounds towards the past even before 1970: half a second before the epoch becomes -1,
    // where truncation would give 0.
    const auto whole = std::chrono::floor<seconds>(t).time_since_epoch().count();
    const std::time_t tt = static_cast<std::time_t>(whole);
    std::tm local{};
    ::tzset();  // pick up a changed TZ
    if (::localtime_r(&tt, &local) == nullptr) return {};
    const long year = 1900L + local.tm_year;
    if (year < 0 || year > 9999) return {};
    const long offset = local.tm_gmtoff;  // seconds east of UTC
    const long absOffset = offset < 0 ? -offset : offset;
    if (absOffset >= 24 * 3600) return {};
    char buf[64];  // room for any int the compiler cannot rule out; the checks above bound the text
    // The sign is written apart from the size: an offset of -12600 seconds gives "-03:30".
    std::snprintf(buf, sizeof buf, "%04ld-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", year, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  absOffset / 3600, absOffset / 60 % 60);
    return buf;
}

std::optional<LocalTimeStamp::time_point> LocalTimeStamp::Parse(std::string_view text) {
    // Checked first, because the fixed positions below are indexed without further bounds checks.
    if (text.size() != kLength) return std::nullopt;
    for (const auto& [pos, c] : {std::pair<size_t, char>{4, '-'}, {7, '-'}, {10, 'T'}, {13, ':'}, {16, ':'}, {22, ':'}})
        if (text[pos] != c) return std::nullopt;
    const char sign = text[19];
    if (sign != '+' && sign != '-') return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    const int offHours = Digits(text, 20, 2), offMinutes = Digits(text, 23, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || offHours < 0 || offMinutes < 0)
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59 || offHours > 23 || offMinutes > 59) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Rejects what two digits allow but the calendar does not, such as month 13 or 30 February.
    if (!date.ok()) return std::nullopt;

    // Whole seconds since the epoch in 64 bits (any four-digit year fits), then the clock's range.
    const int64_t offset = (offHours * 3600 + offMinutes * 60) * (sign == '-' ? -1 : 1);
    const int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
    // For 1970-01-02T01:00:00+02:00 this is 86400 + 3600 - 7200 = 82800, which is 23:00 UTC on the
    // day before.
    const int64_t utc = days * 86400 + hour * 3600 + minute * 60 + second - offset;
    // Both limits round inwards, so a value that passes cannot overflow the conversion to the
    // clock's own ticks.
    const int64_t lo = std::chrono::ceil<seconds>(time_point::min()).time_since_epoch().count();
    const int64_t hi = std::chrono::floor<seconds>(time_point::max()).time_since_epoch().count();
    if (utc < lo || utc > hi) return std::nullopt;
    return time_point{std::chrono::duration_cast<system_clock::duration>(seconds{utc})};
}
