/* What the live display shows: pure functions from the run's state to
 * text, so that they can be tested without a terminal. */
#ifndef POWERMETER_HOST_WATCH_SCREEN_H
#define POWERMETER_HOST_WATCH_SCREEN_H

#include "readings/ReadingStatistics.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

struct WatchState {
    std::string instrument;     /* EquipmentName() */
    double powerMinimum = 0.0;  /* the bar's ends, dBm */
    double powerMaximum = 0.0;
    long index = 0;             /* number of the latest reading */
    double latestDbm = 0.0;
    ReadingStatistics statistics;
    std::deque<double> recent;  /* the latest readings, for the trend, oldest first */
    std::vector<std::string> messages; /* the plug-in's latest lines, oldest first */
    std::string sensor;         /* the latest news of the sensor */
};

/* How many of the plug-in's lines the screen keeps, and of the readings
 * for the trend (wider than any terminal). */
constexpr std::size_t WatchMessageLines = 3;
constexpr std::size_t WatchTrendReadings = 512;

/* Below these widths the screen is compact (no large digits), and below
 * the first a few plain lines. */
constexpr int WatchCompactColumns = 30;
constexpr int WatchFullColumns = 60;

/* Keeps dbm as the newest reading of the trend. */
void WatchKeep(WatchState &state, double dbm);

/* The latest readings as a trend line of width cells, scaled to their own
 * range: block characters (ASCII with utf8 false), a blank for a reading
 * that is not a number, blanks on the left until enough readings came. */
std::string WatchTrend(const std::deque<double> &readings, int width, bool utf8);

/* Keeps line as the newest of the plug-in's, forgetting the oldest. */
void WatchRemember(WatchState &state, const std::string &line);

/* The full screen for a terminal of the given width, lines ending in '\n'
 * (no cursor codes): large digits, the bar, the trend and the running
 * figures; compact under WatchFullColumns, plain lines under
 * WatchCompactColumns; "waiting for the first reading" before the first.
 * utf8 picks block characters over ASCII. */
std::string WatchScreenRender(const WatchState &state, int columns, bool utf8);

/* A bar of width cells, filled in proportion to where dbm lies between
 * minimum and maximum (clamped; empty for a reading that is not a number). */
std::string WatchBar(double dbm, double minimum, double maximum, int width, bool utf8);

/* One line per reading, for a stdout that is not a terminal:
 * "12 -20.003 dBm  min -20.031  max -19.975  mean -20.001". */
std::string WatchLine(const WatchState &state);

#endif /* POWERMETER_HOST_WATCH_SCREEN_H */
