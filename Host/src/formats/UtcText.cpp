/*
 * Turns a UTC time written as "YYYY-MM-DDThh:mm:ss[.digits]Z" into seconds since 1970 as a double,
 * or NaN for any other text. Each fixed field is read by UtcDigits, and the separators and ranges
 * are checked. The date becomes a day count by era arithmetic, and the time of day and the
 * fraction are added to it.
 */
#include "formats/UtcText.h"

#include <limits>

namespace {

/* The number written in text[at, at + count), or -1 if those are not all
 * digits. */
int UtcDigits(const char *text, std::size_t length, std::size_t at, std::size_t count)
{
    if (at + count > length)
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

double UtcTextSeconds(const char *text, std::size_t length)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    int year = UtcDigits(text, length, 0, 4);
    int month = UtcDigits(text, length, 5, 2);
    int day = UtcDigits(text, length, 8, 2);
    int hour = UtcDigits(text, length, 11, 2);
    int minute = UtcDigits(text, length, 14, 2);
    int second = UtcDigits(text, length, 17, 2);
    // The length test comes first, so text[4] to text[16] are read only when at least 20
    // characters exist. Second 60 allows a leap second. The day is checked only against 1 to 31,
    // not against the month's length.
    if (length < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return notANumber;
    double fraction = 0.0;
    std::size_t at = 19;
    // text[19] exists because the length is at least 20. Each further digit adds a tenth as much
    // as the one before it, so ".123" gives 0.123.
    if (text[at] == '.') {
        double scale = 1.0;
        while (++at < length && text[at] >= '0' && text[at] <= '9') {
            scale /= 10.0;
            fraction += (text[at] - '0') * scale;
        }
    }
    // Exactly one 'Z' must end the text. Nothing may follow it.
    if (at + 1 != length || text[at] != 'Z')
        return notANumber;
    // Days since 1970-01-01 of a proleptic Gregorian date.
    long y = year - (month <= 2 ? 1 : 0);
    // Eras are 400-year cycles of 146097 days. For a negative y, subtracting 399 makes the
    // division round down.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yearOfEra = y - era * 400;
    // Counts months from March, so that February falls last in the year. Worked example for
    // 1970-01-01: y 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080. Then 4 × 146097 +
    // 135080 − 719468 gives 0.
    long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    double days = static_cast<double>(era * 146097 + dayOfEra - 719468);
    return days * 86400.0 + hour * 3600.0 + minute * 60.0 + second + fraction;
}
