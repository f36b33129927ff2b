/* The commands. Each returns the program's exit code (ExitCodes.h). */
#ifndef POWERMETER_HOST_COMMANDS_H
#define POWERMETER_HOST_COMMANDS_H

#include "readings/ReadingTypes.h"

#include <string>

/* An empty plugin path means the default one beside the program. */

struct InfoOptions {
    std::string plugin;
    OutputFormat format = OutputFormat::Text; /* Text or Json */
};
int InfoCommandRun(const InfoOptions &options);

/* One run of readings, as read and watch take it. */
struct RunOptions {
    std::string plugin;
    long count = 0;                  /* 0: until Ctrl-C, or the end of the duration */
    double intervalSeconds = 0.0;    /* 0: one reading after the other */
    double durationSeconds = 0.0;    /* 0: no limit */
    double sensorWaitSeconds = -1.0; /* how long a lost sensor is waited for; below 0: for ever */
    bool sensorWaitGiven = false;    /* --wait-for-sensor given: a sensor absent at the start is waited for too */
    OutputFormat format = OutputFormat::Text;
    PowerUnit unit = PowerUnit::Dbm; /* text and CSV */
    std::string output;              /* read: empty is stdout; watch: empty is no records */
    bool append = false;
    std::string plot;                /* an SVG chart of the run, written when it ends */
    bool passThrough = false;        /* the plug-in prints straight to stdout */
    double offsetDb = 0.0;           /* added to every reading */
    bool offsetGiven = false;        /* --offset, 0 included: recorded in CSV */
    PassLimits limits;               /* read: the run's verdict; watch: a band on the trend */
};
int ReadCommandRun(const RunOptions &options);
int WatchCommandRun(const RunOptions &options);

struct CheckOptions {
    std::string plugin;
    bool live = false;
    bool passThrough = false;
    OutputFormat format = OutputFormat::Text; /* Text or Json */
};
int CheckCommandRun(const CheckOptions &options);

/* Draws a saved run (CSV or JSON Lines, as read writes them) as an SVG
 * chart. */
struct PlotOptions {
    std::string run;    /* the saved run */
    std::string output; /* the SVG file to write */
};
int PlotCommandRun(const PlotOptions &options);

/* Summarises a driver trace (JSON Lines, as the tracing driver library
 * writes it). */
struct TraceOptions {
    std::string file;
    OutputFormat format = OutputFormat::Text; /* Text or Json */
};
int TraceCommandRun(const TraceOptions &options);

#endif /* POWERMETER_HOST_COMMANDS_H */
