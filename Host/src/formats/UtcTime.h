/* Wall-clock times as the records carry them: ISO 8601 in UTC,
 * "2026-12-11T16:21:47.123Z". One calendar for every record the host
 * writes or reads back: the proleptic Gregorian one of <chrono>. */
#ifndef POWERMETER_HOST_UTC_TIME_H
#define POWERMETER_HOST_UTC_TIME_H

#include <chrono>
#include <string>
#include <string_view>

/* A time as microseconds since 1970 in UTC (sys_time<microseconds>). */
using UtcMicroseconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

/* "2026-12-11T16:21:47.123Z": milliseconds, rounded down. */
std::string FormatUtc(std::chrono::system_clock::time_point time);

/* Reads "YYYY-MM-DDThh:mm:ss[.fraction]Z", any number of fraction digits
 * (past six, rounded down to the microsecond). False for anything else,
 * a day the month lacks (2026-02-29) included. */
bool ParseUtc(std::string_view text, UtcMicroseconds &time);

/* The date part of such a time, "2026-12-11", when the text starts with a
 * valid date followed by nothing or "T"; otherwise empty. */
std::string UtcDate(std::string_view text);

#endif /* POWERMETER_HOST_UTC_TIME_H */
