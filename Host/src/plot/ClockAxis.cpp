#include "plot/ClockAxis.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

namespace {

constexpr double ClockDay = 86400.0;

/* Year, month and day of a day count since 1970 (proleptic Gregorian):
 * done by hand so that every C runtime gives the same, without gmtime. */
void ClockCivil(long long days, long long &year, unsigned &month, unsigned &day)
{
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

/* x as a whole number within [low, high]; NaN as low. A time read from a
 * file may be anything, and a double beyond long long converts to
 * nothing defined. */
long long ClockWhole(double x, double low, double high)
{
    if (!(x >= low))
        return static_cast<long long>(low);
    return static_cast<long long>(std::floor(std::min(x, high)));
}

std::string ClockDate(double utc)
{
    long long year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // A trillion days either way: years of 13 digits, far inside long long.
    ClockCivil(ClockWhole(utc / ClockDay, -1e12, 1e12), year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", year, month, day);
    return text;
}

std::string ClockTime(double utc, bool withSeconds)
{
    long long ofDay = ClockWhole(utc - std::floor(utc / ClockDay) * ClockDay + 1e-6, 0.0, ClockDay - 1.0);
    char text[16];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", ofDay / 3600 % 24, ofDay / 60 % 60, ofDay % 60);
    else
        std::snprintf(text, sizeof text, "%02lld:%02lld", ofDay / 3600 % 24, ofDay / 60 % 60);
    return text;
}

} // namespace

double ClockAxisStep(double span, double target)
{
    static const double steps[] = {1,    2,    5,     10,    15,    30,    60,     120,    300,    600,
                                   900,  1800, 3600,  7200,  10800, 21600, 43200,  86400,  172800, 604800,
                                   1209600, 2419200};
    for (double step : steps) {
        if (span / step <= target)
            return step;
    }
    return std::ceil(span / target / 2419200.0) * 2419200.0;
}

std::vector<ClockTick> ClockAxisTicks(double startUtc, double from, double to, double step)
{
    std::vector<ClockTick> ticks;
    if (!(step > 0.0) || !std::isfinite(startUtc) || !(to > from))
        return ticks;
    bool days = to - from > ClockDay;
    // Counted in whole steps: a sum of steps would drift from round times.
    const double first = std::ceil((startUtc + from) / step - 1e-9);
    const double last = std::floor((startUtc + to + 1e-6) / step);
    for (long long n = 0; first + static_cast<double>(n) <= last; ++n) {
        const double at = (first + static_cast<double>(n)) * step;
        ClockTick tick;
        tick.seconds = at - startUtc;
        tick.label = ClockTime(at, step < 60.0);
        double ofDay = at - std::floor(at / ClockDay) * ClockDay;
        if (days && ofDay < 0.5)
            tick.date = ClockDate(at);
        ticks.push_back(tick);
        if (ticks.size() > 64)
            break;
    }
    return ticks;
}

std::string ClockAxisDateTime(double utc)
{
    return ClockDate(utc) + " " + ClockTime(utc, true);
}

std::string ClockAxisLength(double seconds)
{
    char text[48];
    auto whole = static_cast<long long>(std::llround(std::max(0.0, std::min(seconds, 1e15))));
    if (whole < 60)
        std::snprintf(text, sizeof text, "%lld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
    else if (whole < 86400)
        std::snprintf(text, sizeof text, "%lld h %02lld min", whole / 3600, whole / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%lld d %02lld h", whole / 86400, whole / 3600 % 24);
    return text;
}
