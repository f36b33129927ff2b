/* What read and watch share: the plug-in opened, the run's records and
 * chart prepared before the sensor is touched, the sensor set up, every
 * reading, plug-in line and news of the sensor recorded, and the run's end
 * told: its summary, the chart and the exit code. */
#ifndef POWERMETER_HOST_RUN_SESSION_H
#define POWERMETER_HOST_RUN_SESSION_H

#include "commands/RunRecords.h"
#include "formats/OutputTarget.h"
#include "LoadedDriver.h"
#include "formats/ReadingFormat.h"
#include "readings/LimitVerdict.h"
#include "plot/SvgPlot.h"
#include "run/PluginCalls.h"
#include "run/ReadingRun.h"
#include "terminal/ProgressLine.h"

#include <string>

struct RunSessionOptions {
    std::string plugin;
    bool passThrough = false;
    bool records = true;      /* false: no records at all (watch without --output) */
    std::string output;       /* empty: standard output */
    bool append = false;
    OutputFormat format = OutputFormat::Text;
    PowerUnit unit = PowerUnit::Dbm;
    std::string plot;         /* an SVG chart of the run, written when it ends */
    double intervalSeconds = 0.0; /* for the pace message */
    bool progress = true;     /* a progress line on a terminal's stderr */
    long count = 0;           /* the readings the run takes; 0: no end known */
    bool openEnded = false;   /* Ctrl-C is its normal end: it exits as completed */
    double offsetDb = 0.0;    /* added to every reading */
    PassLimits limits;        /* read --limits: the run's verdict and exit code 6 */
};

class RunSession {
public:
    explicit RunSession(const RunSessionOptions &options);

    /* Loads the plug-in, prepares the records and the chart, writes the
     * run's first record, sets the sensor up and opens the records. 0, or
     * the exit code to end with, having said why on stderr. */
    int begin();

    PluginCalls &calls() { return calls_; }
    RunRecords &records() { return records_; }
    const RunDescription &description() const { return run_; }
    const ReadingStatistics &statistics() const { return statistics_; }
    const DriverIdentity &driver() const { return driver_; }

    /* Handlers that record every reading and every news of the sensor. */
    ReadingRunHandlers handlers();

    /* The readings, unless the records failed already. */
    RunEnd loop(const ReadingRunPlan &plan, const ReadingRunHandlers &handlers);

    /* How the run ended, its signal or how long the sensor was away filled
     * in. */
    RunStop stop(RunEnd end) const;

    /* Writes the summary (into the records, and on standard output when
     * the records are elsewhere) and the chart; returns the exit code. */
    int finish(const RunStop &stop);

private:
    RunSessionOptions options_;
    PluginLibrary library_;
    PowerMeterPlugin plugin_;
    PluginCalls calls_{plugin_};
    OutputTarget out_;
    OutputTarget chart_;
    ProgressLine progress_;
    RunRecords records_;
    RunDescription run_;
    ReadingStatistics statistics_;
    LimitJudge judge_{options_.limits};
    DriverIdentity driver_;
    PlotRun plot_;
    double sensorAwaySeconds_ = 0.0;
    long lastRecorded_ = 0; /* the index of the last reading written whole */
};

/* The exit code of a run that ended so: 128 + the signal (a Ctrl-C that
 * ends an open-ended run aside), 4 when the sensor stayed away, 1 when a
 * reading failed, otherwise 0. */
int RunSessionExitCode(const RunStop &stop, int signal, bool openEnded, long failed);

#endif /* POWERMETER_HOST_RUN_SESSION_H */
