/*
 * Turns a timestamp into a system_clock time by walking it once from left to right. The helpers
 * share one position, move it past what they accept and return false at the first mismatch, on
 * which the parser returns nullopt. Syntax comes first, then the remaining ranges and the calendar
 * date, then the arithmetic.
 */
#include "app/script/Iso8601.h"

#include <cstdint>

namespace inchworm {
namespace {

// Reads exactly `n` digits at `pos`.
bool Digits(std::string_view s, size_t& pos, int n, int& out) {
    if (pos + static_cast<size_t>(n) > s.size()) return false;
    out = 0;
    for (int i = 0; i < n; ++i) {
        const char c = s[pos++];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> ParseIso8601(std::string_view s) {
    using namespace std::chrono;
    size_t p = 0;
    int y, mo, d, h, mi, sec;
    if (!Digits(s, p, 4, y) || !Expect(s, p, '-') || !Digits(s, p, 2, mo) || !Expect(s, p, '-') || !Digits(s, p, 2, d))
        return std::nullopt;
    if (p >= s.size() || (s[p] != 'T' && s[p] != 't' && s[p] != ' ')) return std::nullopt;
    ++p;
    if (!Digits(s, p, 2, h) || !Expect(s, p, ':') || !Digits(s, p, 2, mi) || !Expect(s, p, ':') || !Digits(s, p, 2, sec))
        return std::nullopt;
    int64_t nanos = 0;
    if (p < s.size() && s[p] == '.') {
        ++p;
        int digits = 0;
        int64_t scale = 100000000;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
            // The first digit after the point is worth 100000000 ns, so ".5" gives 500000000.
            // Digits past the ninth are checked and skipped, not rounded.
            if (digits++ < 9) nanos += (s[p] - '0') * scale, scale /= 10;
            ++p;
        }
        if (digits == 0) return std::nullopt;
    }
    int offsetMinutes = 0;
    if (p < s.size()) {
        if (s[p] == 'Z' || s[p] == 'z') {
            ++p;
        } else if (s[p] == '+' || s[p] == '-') {
            const int sign = s[p++] == '-' ? -1 : 1;
            int oh, om;
            if (!Digits(s, p, 2, oh) || !Expect(s, p, ':') || !Digits(s, p, 2, om) || oh > 23 || om > 59)
                return std::nullopt;
            offsetMinutes = sign * (oh * 60 + om);
        }
    }
    if (p != s.size()) return std::nullopt;
    // Limits the year as written, before the zone is applied, and refuses a leap second written as
    // 60.
    if (y < 1970 || y > 2200 || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // Catches days the month lacks, such as 2023-02-29.
    if (!date.ok()) return std::nullopt;
    // The zone is subtracted to reach UTC: 12:00:00+02:00 becomes 10:00:00.
    const auto t = sys_days{date} + hours{h} + minutes{mi} + seconds{sec} - minutes{offsetMinutes};
    return time_point_cast<system_clock::duration>(t + nanoseconds{nanos});
}

}  // namespace inchworm
