/*
 * Checks that a moment is written as local time with its UTC offset and read back as the same
 * moment. Expected moments are built in UTC, so the zone under test cannot shift them. For each
 * case TimeZoneScope switches TZ, Format and Parse run inside that scope, and its destructor puts
 * the old zone back before the next case. The rejection test sets no zone: it feeds Parse
 * malformed or out-of-range text and expects an empty result.
 */
#include "game/meta/LocalTimeStamp.h"

#include <gtest/gtest.h>

#include "tests/game/meta/TimeZoneScope.h"

using namespace std::chrono;
using std::chrono_literals::operator""min;
using std::chrono_literals::operator""h;
using std::chrono_literals::operator""s;

namespace {

// sys_days counts days in UTC, so TZ plays no part: 2026-12-23 with 9h is 09:00 UTC, which the
// Berlin case expects as 10:00 at +01:00.
system_clock::time_point Utc(year_month_day date, seconds timeOfDay) {
    return system_clock::time_point{sys_days{date}} + timeOfDay;
}

}  // namespace

TEST(LocalTimeStamp, FormatsLocalTimeWithOffsetAndReadsBackTheSameMoment) {
    struct Case {
        const char* zone;
        system_clock::time_point utc;
        const char* text;
    };
    const Case cases[] = {
        {"UTC", Utc(2026y / 12 / 23, 9h), "2026-12-23T09:00:00+00:00"},
        {"Europe/Berlin", Utc(2026y / 12 / 23, 9h), "2026-12-23T10:00:00+01:00"},
        // Either side of the spring change: one UTC minute apart, an hour and a minute apart locally.
        {"Europe/Berlin", Utc(2026y / 3 / 29, 59min + 59s), "2026-03-29T01:59:59+01:00"},
        {"Europe/Berlin", Utc(2026y / 3 / 29, 1h), "2026-03-29T03:00:00+02:00"},
        // The autumn change repeats local 02:00-03:00; the offset tells the two apart.
        {"Europe/Berlin", Utc(2026y / 10 / 25, 30min), "2026-10-25T02:30:00+02:00"},
        {"Europe/Berlin", Utc(2026y / 10 / 25, 1h + 30min), "2026-10-25T02:30:00+01:00"},
        {"Asia/Kolkata", Utc(2026y / 1 / 1, 0h), "2026-01-01T05:30:00+05:30"},
        {"America/St_Johns", Utc(2026y / 1 / 1, 0h), "2025-12-31T20:30:00-03:30"},
        {"America/St_Johns", Utc(2024y / 2 / 29, 12h), "2024-02-29T08:30:00-03:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        // GTEST_SKIP returns from the whole test, so a missing zone also ends the cases after it.
        if (!TimeZoneScope::Available(c.zone)) GTEST_SKIP() << "no zone database entry for " << c.zone;
        TimeZoneScope tz(c.zone);
        EXPECT_EQ(LocalTimeStamp::Format(c.utc), c.text);
        // 999 ms would tip a rounding formatter into the next second; 09:00:00.999 must still
        // print 09:00:00.
        EXPECT_EQ(LocalTimeStamp::Format(c.utc + 999ms), c.text) << "fractions are dropped";
        EXPECT_EQ(LocalTimeStamp::Parse(c.text), c.utc);
    }
}

TEST(LocalTimeStamp, ParseDoesNotDependOnTheCurrentZone) {
    // 00:30 UTC is 01:30 at +01:00, and 21:00 on the previous day at -03:30.
    const auto moment = Utc(2026y / 3 / 29, 30min);
    for (const char* zone : {"UTC", "Asia/Kolkata", "America/St_Johns"}) {
        if (!TimeZoneScope::Available(zone)) GTEST_SKIP() << "no zone database entry for " << zone;
        TimeZoneScope tz(zone);
        EXPECT_EQ(LocalTimeStamp::Parse("2026-03-29T01:30:00+01:00"), moment) << zone;
        EXPECT_EQ(LocalTimeStamp::Parse("2026-03-28T21:00:00-03:30"), moment) << zone;
    }
}

TEST(LocalTimeStamp, ParseRejectsEverythingButTheExactForm) {
    // Most entries differ from a valid stamp in one place, so a failure points at a single rule.
    const char* bad[] = {
        "",
        "2026-12-23T10:00:00",            // no offset
        "2026-12-23T10:00:00Z",
        "2026-12-23 10:00:00+01:00",
        "2026-12-23T10:00:00+0100",
        "2026-12-23T10:00:00+01:00 ",     // trailing text
        " 2026-12-23T10:00:00+01:00",
        "2026-12-23T10:00:00.5+01:00",
        "12/23/2026 10:00:00 AM",
        "2026-13-23T10:00:00+01:00",      // month
        "2026-00-23T10:00:00+01:00",
        "2026-02-29T10:00:00+01:00",      // not a leap year
        "2026-04-31T10:00:00+01:00",
        "2026-12-00T10:00:00+01:00",
        "2026-12-23T24:00:00+01:00",
        "2026-12-23T10:60:00+01:00",
        "2026-12-23T10:00:60+01:00",
        "2026-12-23T10:00:00+24:00",      // offset
        "2026-12-23T10:00:00+01:60",
        "2026-12-23T10:00:00*01:00",
        "2026-1a-23T10:00:00+01:00",
        "2026-12-23T1-:00:00+01:00",
        "+026-12-23T10:00:00+01:00",
        "0001-01-01T00:00:00+00:00",      // outside what the clock holds
        "9999-12-31T23:59:59+00:00",
    };
    for (const char* text : bad) EXPECT_FALSE(LocalTimeStamp::Parse(text).has_value()) << '"' << text << '"';
    const std::string longText(4096, '1');
    EXPECT_FALSE(LocalTimeStamp::Parse(longText).has_value());
    // The valid stamp has 25 characters. Length 26 takes in the null after it, which a parser that
    // stops at a null would let through.
    EXPECT_FALSE(LocalTimeStamp::Parse(std::string_view("2026-12-23T10:00:00+01:00\0", 26)).has_value());
}
