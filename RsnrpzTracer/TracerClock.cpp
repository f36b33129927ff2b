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
    using namespace std::chrono;
    /* The host's calendar (<chrono>'s proleptic Gregorian one): it neither
     * allocates nor depends on the C runtime, as gmtime would. */
    const sys_time<microseconds> time{microseconds(utcMicroseconds)};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const int64_t inDay = (time - day).count();
    const int64_t year = static_cast<int>(date.year());
    const int64_t month = static_cast<unsigned>(date.month());
    const int64_t seconds = inDay / 1000000;
    char *at = text;
    at = TracerClockDigits(at, year, 4, '-');
    at = TracerClockDigits(at, month, 2, '-');
    at = TracerClockDigits(at, static_cast<unsigned>(date.day()), 2, 'T');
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

uint64_t TracerClockProcessId(void)
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<uint64_t>(getpid());
#endif
}
