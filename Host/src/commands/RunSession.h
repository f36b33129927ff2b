/* What read and watch share: the plug-in opened, the run's records and
 * chart prepared before the sensor is touched, the sensor set up, every
 * reading, plug-in line and news of the sensor recorded, and the run's end
 * told: its summary, the chart and the exit code. */
#ifndef POWERMETER_HOST_RUN_SESSION_H
#define POWERMETER_HOST_RUN_SESSION_H

#include "commands/Commands.h"
#include "commands/RunRecords.h"
#include "files/OutputTarget.h"
#include "LoadedDriver.h"
#include "formats/ReadingFormat.h"
#include "readings/LimitVerdict.h"
#include "plot/SvgPlot.h"
#include "run/PluginCalls.h"
#include "run/ReadingRun.h"
#include "terminal/ProgressLine.h"

#include <memory>
#include <string>

/* What the command does with the run: read writes records (stdout by
 * default) and a progress line and judges --limits; watch keeps a live
 * screen, records only into a file and draws --limits as a band. */
enum class RunKind { Read, Watch };

class RunSession {
public:
    RunSession(const RunOptions &options, RunKind kind);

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

    /* The readings, as the options plan them, unless the records failed
     * already. */
    RunEnd loop(const ReadingRunHandlers &handlers);

    /* How the run ended, its signal or how long the sensor was away filled
     * in. */
    RunStop stop(RunEnd end) const;

    /* Writes the summary (into the records, and on standard output when
     * the records are elsewhere) and the chart; returns the exit code. */
    int finish(const RunStop &stop);

private:
    /* begin()'s steps: the refusals and checks made before the sensor is
     * touched (0, or the exit code, having said why); the run's first
     * record; the chart's bounded data, once the sensor is set up. */
    int prepareOutputs();
    void writeRunRecord();
    void startChart();
    /* The first set-up; with --wait-for-sensor, a sensor absent at the
     * start is set up again once a second until it comes, the wait is
     * over or a signal comes. 0, or the exit code to end with. */
    int setUpSensor();
    /* finish()'s steps: the summary into the records, which are closed;
     * the summary on standard output when the records are elsewhere; the
     * records' failure said; the chart. Each false when it failed, having
     * said why. */
    void closeRecords(const RunStop &stop, const LimitVerdict &verdict);
    bool showSummary(const RunStop &stop, const LimitVerdict &verdict);
    bool recordsWritten() const;
    bool drawChart() const;
    int exitCode(const RunStop &stop, const LimitVerdict &verdict) const;

    RunOptions options_;
    RunKind kind_;
    bool keepsRecords_ = true; /* false: no records at all (watch without --output) */
    bool progressShown_ = true;
    bool openEnded_ = false; /* Ctrl-C is its normal end: it exits as completed */
    PassLimits verdictLimits_; /* read --limits: the run's verdict and exit code 6 */
    PluginLibrary library_;
    PowerMeterPlugin plugin_;
    PluginCalls calls_{plugin_};
    OutputTarget out_;
    OutputTarget chart_;
    ProgressLine progress_;
    RunRecords records_;
    RunDescription run_;
    ReadingStatistics statistics_;
    LimitJudge judge_{verdictLimits_};
    CsvColumns csvColumns_; /* the offset's and the limits' columns */
    DriverIdentity driver_;
    std::unique_ptr<PlotData> plot_; /* the chart's, when one is drawn: bounded */
    double sensorAwaySeconds_ = 0.0;
    long lastRecorded_ = 0; /* the index of the last reading written whole */
};

#endif /* POWERMETER_HOST_RUN_SESSION_H */
