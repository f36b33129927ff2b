/* A time axis in clock time: ticks at round times of the run's UTC day
 * (every 10 minutes, hour, 6 hours, day), labelled HH:MM or HH:MM:SS, and
 * the date under the ticks that start a day. */
#ifndef POWERMETER_HOST_CLOCK_AXIS_H
#define POWERMETER_HOST_CLOCK_AXIS_H

#include <string>
#include <vector>

/* Runs shorter than this keep seconds since their start. */
constexpr double ClockAxisShortestRun = 60.0;

/* A round step (seconds) giving about target ticks over span seconds. */
double ClockAxisStep(double span, double target);

struct ClockTick {
    double seconds = 0.0; /* on the chart's axis: since startUtc */
    std::string label;    /* "14:30", "14:30:15" */
    std::string date;     /* "2026-12-11" where a day starts, else empty */
};

/* The ticks of step between from and to (seconds since startUtc, in
 * seconds since 1970). */
std::vector<ClockTick> ClockAxisTicks(double startUtc, double from, double to, double step);

/* "2026-12-11 14:30:15" of seconds since 1970. */
std::string ClockAxisDateTime(double utc);

/* A run's length for people: "42 s", "1 h 05 min", "2 d 03 h". */
std::string ClockAxisLength(double seconds);

#endif /* POWERMETER_HOST_CLOCK_AXIS_H */
