// Wall-clock times across the calendar's awkward days: a leap day, a
// century that is no leap year, month and year ends, and before 1970.
#include "formats/UtcTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Wraps a raw microsecond count so the tables can hold plain integers and still compare equal to
// what ParseUtc fills in.
UtcMicroseconds At(long long micros)
{
    return UtcMicroseconds(microseconds(micros));
}

// Each row is checked both ways, so every text has exactly three fraction digits and every count
// is a whole number of milliseconds. For example 951782400 s is 11016 days of 86400 s, which is
// 2000-02-29 at midnight.
const struct Moment {
    long long micros; // since 1970-01-01T00:00:00Z
    const char *text;
} Moments[] = {
    {0, "1970-01-01T00:00:00.000Z"},
    {-1000, "1969-12-31T23:59:59.999Z"},
    {951782400000000, "2000-02-29T00:00:00.000Z"},
    {951868799999000, "2000-02-29T23:59:59.999Z"},
    {4107542400000000, "2100-03-01T00:00:00.000Z"},
    {4107542399000000, "2100-02-28T23:59:59.000Z"},
    {1769903999999000, "2026-01-31T23:59:59.999Z"},
    {1769904000000000, "2026-02-01T00:00:00.000Z"},
    {1798761599123000, "2026-12-31T23:59:59.123Z"},
};

TEST(UtcTimeTest, FormatsAndParsesTheSameMoments)
{
    for (const Moment &m : Moments) {
        // duration_cast turns the microsecond count into the system clock's own tick, and the
        // negative row checks a time just before 1970.
        EXPECT_EQ(FormatUtc(std::chrono::system_clock::time_point(std::chrono::duration_cast<
                                std::chrono::system_clock::duration>(microseconds(m.micros)))),
                  m.text);
        UtcMicroseconds parsed;
        ASSERT_TRUE(ParseUtc(m.text, parsed)) << m.text;
        EXPECT_EQ(parsed, At(m.micros)) << m.text;
    }
}

TEST(UtcTimeTest, FormatRoundsDownToTheMillisecond)
{
    // The count ends in 999 microseconds, so rounding to nearest would give .124; formatting must
    // cut it off at .123 instead.
    auto time = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(microseconds(1797006107123999)));
    EXPECT_EQ(FormatUtc(time), "2026-12-11T16:21:47.123Z");
}

TEST(UtcTimeTest, ParseTakesAnyFractionAndRefusesWhatIsNoTime)
{
    struct Case {
        const char *text;
        bool ok;
        long long micros;
    } cases[] = {
        {"2026-12-11T16:21:47Z", true, 1797006107000000},
        {"2026-12-11T16:21:47.1Z", true, 1797006107100000},
        {"2026-12-11T16:21:47.123456Z", true, 1797006107123456},
        {"2026-12-11T16:21:47.1234569Z", true, 1797006107123456},
        {"2000-02-29T12:00:00Z", true, 951825600000000},
        {"2026-02-29T12:00:00Z", false, 0},
        {"2100-02-29T12:00:00Z", false, 0},
        {"2026-04-31T12:00:00Z", false, 0},
        {"2026-13-01T12:00:00Z", false, 0},
        {"2026-12-11T24:00:00Z", false, 0},
        {"2026-12-11T16:60:00Z", false, 0},
        {"2026-12-11T16:21:47.Z", false, 0},
        {"2026-12-11T16:21:47", false, 0},
        {"2026-12-11 16:21:47Z", false, 0},
        {"2026-12-11T16:21:47Z ", false, 0},
        {"", false, 0},
    };
    for (const Case &c : cases) {
        UtcMicroseconds parsed;
        EXPECT_EQ(ParseUtc(c.text, parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed, At(c.micros)) << c.text;
        }
    }
}

TEST(UtcTimeTest, SpanAcrossALeapDayIsExact)
{
    UtcMicroseconds from, to;
    ASSERT_TRUE(ParseUtc("2000-02-28T23:59:59.500Z", from));
    ASSERT_TRUE(ParseUtc("2000-03-01T00:00:01.250Z", to));
    // The span is 0.5 s to midnight, plus 86400 s for 29 February, plus 1.25 s, giving 86401.75 s.
    EXPECT_EQ(to - from, microseconds(86401750000));
    ASSERT_TRUE(ParseUtc("2100-02-28T23:59:59Z", from));
    ASSERT_TRUE(ParseUtc("2100-03-01T00:00:01Z", to));
    // 2100 is a century that is not a leap year, so there is no 29 February and the span is only 2
    // s.
    EXPECT_EQ(to - from, std::chrono::seconds(2));
}

TEST(UtcTimeTest, DateOfATime)
{
    // A full timestamp or a bare date gives its date part. An impossible date, trailing text that
    // is not a time, or another layout gives the empty string.
    EXPECT_EQ(UtcDate("2026-12-11T16:21:47.123Z"), "2026-12-11");
    EXPECT_EQ(UtcDate("2000-02-29"), "2000-02-29");
    EXPECT_EQ(UtcDate("2026-02-29T00:00:00Z"), "");
    EXPECT_EQ(UtcDate("2026-12-11X"), "");
    EXPECT_EQ(UtcDate("12/11/2026"), "");
    EXPECT_EQ(UtcDate(""), "");
}

} // namespace
