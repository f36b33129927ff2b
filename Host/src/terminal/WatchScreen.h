/* What the live display shows: pure functions from the run's state to
 * text, so that they can be tested without a terminal. */
#ifndef POWERMETER_HOST_WATCH_SCREEN_H
#define POWERMETER_HOST_WATCH_SCREEN_H

#include "readings/ReadingStatistics.h"
#include "readings/ReadingTypes.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

/* A line shown for a while: what happened and when. */
struct WatchMessage {
    std::string text;
    std::string time; /* "12:03:41", local time; empty: none shown */
    double at = 0.0;  /* seconds since the run began, for its age */
};

struct WatchState {
    std::string instrument;     /* EquipmentName() */
    double powerMinimum = 0.0;  /* the bar's ends, dBm */
    double powerMaximum = 0.0;
    long index = 0;             /* number of the latest reading */
    double latestDbm = 0.0;
    ReadingStatistics statistics;
    std::deque<double> recent;  /* the latest readings, for the trend, oldest first */
    std::vector<WatchMessage> messages; /* the latest lines, oldest first */
    std::string sensor;         /* the sensor's state while it is lost: one status line */
    PassLimits band;            /* --limits: drawn on the trend; a reading outside is marked */
    bool colour = false;        /* mark in colour (a terminal with colour, no NO_COLOR) */
};

/* How many of the latest lines the screen keeps, for how long, and how
 * many readings for the trend (wider than any terminal). */
constexpr std::size_t WatchMessageLines = 3;
constexpr double WatchMessageSeconds = 60.0;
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

/* The same trend with the band: scaled to take the band in too, and each
 * reading outside it marked, in red with colour, else as '!'. */
std::string WatchTrendBanded(const std::deque<double> &readings, int width, bool utf8, const PassLimits &band,
                             bool colour);

/* Keeps a line the plug-in printed ("plug-in: " before it), or a note of
 * the host's own, as the newest message, forgetting the oldest. */
void WatchRemember(WatchState &state, const std::string &line, const std::string &time = std::string(), double at = 0.0);
void WatchNote(WatchState &state, const std::string &note, const std::string &time, double at);

/* Forgets the messages older than WatchMessageSeconds at `now` (seconds
 * since the run began); true if any left. */
bool WatchForget(WatchState &state, double now);

/* The full screen for a terminal of the given width and height, lines
 * ending in '\n' (no cursor codes): large digits, the bar, the trend and
 * the running figures; compact under WatchFullColumns, plain lines under
 * WatchCompactColumns; "waiting for the first reading" before the first.
 * No line is as wide as the terminal: whole fields are left out, never a
 * number cut, and a nonzero failed count stays. No more lines than rows:
 * the blank lines go first, then the hint, the trend, the bar, the large
 * digits (for a line), the running figures, the title and the messages;
 * the reading and the sensor's status stay. rows 0: as many as it takes.
 * utf8 picks block characters over ASCII. */
std::string WatchScreenRender(const WatchState &state, int columns, int rows, bool utf8);
std::string WatchScreenRender(const WatchState &state, int columns, bool utf8);

/* A bar of width cells, filled in proportion to where dbm lies between
 * minimum and maximum (clamped; empty for a reading that is not a number). */
std::string WatchBar(double dbm, double minimum, double maximum, int width, bool utf8);

/* One line per reading, for a stdout that is not a terminal:
 * "12 -20.003 dBm  min -20.031  max -19.975  mean -20.001". */
std::string WatchLine(const WatchState &state);

#endif /* POWERMETER_HOST_WATCH_SCREEN_H */
