#include "TracerClock.h"

#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

int64_t TracerClockMicroseconds(void)
{
    using namespace std::chrono;
    /* Set by the first call, so start_us counts from the tracer's first call. */
    static const steady_clock::time_point Epoch = steady_clock::now();
    return duration_cast<microseconds>(steady_clock::now() - Epoch).count();
}

int64_t TracerClockUtcMicroseconds(void)
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

/* count digits of value (years past 9999 keep their last four), then
 * after; returns where the next field goes. */
char *TracerClockDigits(char *at, int64_t value, int count, char after)
{
    for (int i = count - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    at[count] = after;
    return at + count + 1;
}

} // namespace

void TracerClockUtcText(int64_t utcMicroseconds, char (&text)[TracerUtcTextSize])
{
    const int64_t perDay = 86400LL * 1000000LL;
    int64_t days = utcMicroseconds / perDay;
    int64_t inDay = utcMicroseconds % perDay;
    if (inDay < 0) {
        inDay += perDay;
        --days;
    }
    /* Days since 1970 to a civil date (proleptic Gregorian), by eras of 400
     * years; gmtime is neither thread-safe nor the same on every C runtime. */
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const int64_t seconds = inDay / 1000000;
    char *at = text;
    at = TracerClockDigits(at, year, 4, '-');
    at = TracerClockDigits(at, month, 2, '-');
    at = TracerClockDigits(at, day, 2, 'T');
    at = TracerClockDigits(at, seconds / 3600, 2, ':');
    at = TracerClockDigits(at, seconds / 60 % 60, 2, ':');
    at = TracerClockDigits(at, seconds % 60, 2, '.');
    at = TracerClockDigits(at, inDay % 1000000, 6, 'Z');
    *at = '\0';
}

uint64_t TracerClockThreadId(void)
{
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<uint64_t>(gettid());
#endif
}
