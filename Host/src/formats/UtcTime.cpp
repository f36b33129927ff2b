/*
 * Writes and reads the UTC time text of the records using <chrono>'s calendar. FormatUtc writes a
 * time to the millisecond. ParseUtc reads such text back at microsecond precision. UtcDate checks
 * and extracts the date alone. Parsing and UtcDate share UtcDigits and UtcParseDate, so both
 * accept and reject the same dates.
 */
#include "formats/UtcTime.h"

#include <cstdio>

namespace {

/* The number in text[at, at + count), or -1 unless all are digits. */
int UtcDigits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

/* "YYYY-MM-DD" at the start of text. */
bool UtcParseDate(std::string_view text, std::chrono::year_month_day &date)
{
    int year = UtcDigits(text, 0, 4);
    int month = UtcDigits(text, 5, 2);
    int day = UtcDigits(text, 8, 2);
    // The day is read at offsets 8 to 9, so a text shorter than 10 gives -1 there. The test then
    // stops before text[4] or text[7] could be read past the end.
    if (year < 0 || month < 0 || day < 0 || text[4] != '-' || text[7] != '-')
        return false;
    date = std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
           std::chrono::day(static_cast<unsigned>(day));
    // ok() rejects a day the month lacks, such as 2026-02-29.
    return date.ok();
}

} // namespace

std::string FormatUtc(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // floor rounds toward negative infinity, so a time before 1970 still gets a time of day from 0
    // up to 24 hours.
    auto sinceMidnight = floor<milliseconds>(time) - floor<days>(time);
    year_month_day date{floor<days>(time)};
    hh_mm_ss<milliseconds> clock{sinceMidnight};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

bool ParseUtc(std::string_view text, UtcMicroseconds &time)
{
    using namespace std::chrono;
    year_month_day date;
    // The size test comes first, so the separators at 10, 13 and 16 and text[19] are inside the
    // text.
    if (text.size() < 20 || !UtcParseDate(text, date) || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return false;
    int hour = UtcDigits(text, 11, 2);
    int minute = UtcDigits(text, 14, 2);
    int second = UtcDigits(text, 17, 2);
    // 60 for a leap second, as a clock may say.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60)
        return false;
    std::size_t at = 19;
    long long fraction = 0;
    if (text[at] == '.') {
        int digits = 0;
        while (++at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Digits after the sixth are counted but dropped, which truncates to the microsecond.
            if (digits++ < 6)
                fraction = fraction * 10 + (text[at] - '0');
        }
        // A '.' followed by no digit is rejected.
        if (digits == 0)
            return false;
        // Pads to six digits, so ".123" becomes 123000 µs.
        for (; digits < 6; ++digits)
            fraction *= 10;
    }
    if (at + 1 != text.size() || text[at] != 'Z')
        return false;
    // Second 60 carries into the next minute.
    time = sys_days(date) + hours(hour) + minutes(minute) + seconds(second) + microseconds(fraction);
    return true;
}

std::string UtcDate(std::string_view text)
{
    std::chrono::year_month_day date;
    // After the date comes either nothing or 'T'. Only the date is checked, not anything after the
    // 'T'.
    if (text.size() < 10 || (text.size() > 10 && text[10] != 'T') || !UtcParseDate(text, date))
        return {};
    return std::string(text.substr(0, 10));
}
