#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "formats/OutputTarget.h"
#include "formats/ReadingFormat.h"
#include "plot/SvgPlot.h"
#include "run/CommandSupport.h"
#include "run/Interrupt.h"
#include "run/PluginCalls.h"
#include "run/ReadingRun.h"
#include "terminal/Progress.h"
#include "terminal/Terminal.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/* The progress line on a terminal's stderr, once a run has lasted a while. */
class ReadProgress {
public:
    ReadProgress(long total) : total_(total), enabled_(TerminalIsInteractive(stderr)) {}

    void show(long done, double elapsedSeconds)
    {
        if (!enabled_ || elapsedSeconds < 1.0)
            return;
        std::string text = ProgressText(done, total_, elapsedSeconds);
        std::fprintf(stderr, "\r%s", text.c_str());
        std::fflush(stderr);
        shown_ = text.size();
    }

    /* Before any other output: the line is erased, to be drawn again. */
    void clear()
    {
        if (shown_ == 0)
            return;
        std::fprintf(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
        std::fflush(stderr);
        shown_ = 0;
    }

private:
    long total_;
    bool enabled_;
    std::size_t shown_ = 0;
};

std::string ReadFormatReading(const ReadOptions &options, const ReadingLine &line, const PowerLimits &limits)
{
    switch (options.format) {
    case OutputFormat::Csv:
        return FormatCsvReading(line, options.unit);
    case OutputFormat::Json:
        return FormatJsonReading(line);
    case OutputFormat::Text:
        break;
    }
    return FormatTextReading(line, options.unit, limits);
}

/* Where the plug-in's lines and the run's records go while a run lasts. */
class ReadRecords {
public:
    ReadRecords(OutputTarget &out, ReadProgress &progress, bool json) : out_(out), progress_(progress), json_(json) {}

    /* Once the target is open, records go to it; before, they wait. */
    void opened()
    {
        opened_ = true;
        for (const std::string &text : waiting_)
            write(text);
        waiting_.clear();
    }

    /* False once a write failed: the run stops. */
    bool write(const std::string &text)
    {
        if (!opened_) {
            waiting_.push_back(text);
            return true;
        }
        if (failed_ || !out_.write(text))
            failed_ = true;
        return !failed_;
    }

    bool failed() const { return failed_; }

    /* What the plug-in prints belongs to this reading (index 0: the first
     * set-up), during it or during the set-up after it. */
    void tie(long index, bool duringSetup)
    {
        index_ = index;
        duringSetup_ = duringSetup;
    }

    void pluginLine(const std::string &line)
    {
        say(FormatPluginLine(line));
        if (json_)
            write(FormatJsonMessage(index_, duringSetup_, line));
    }

    void sensor(const SensorNews &news)
    {
        say("powermeter: " + FormatSensorNews(news));
        if (json_)
            write(FormatJsonSensor(news));
    }

    /* A line of the host's own on stderr, after the progress line. */
    void say(const std::string &line)
    {
        progress_.clear();
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }

private:
    OutputTarget &out_;
    ReadProgress &progress_;
    bool json_;
    bool opened_ = false;
    bool failed_ = false;
    std::vector<std::string> waiting_;
    long index_ = 0;
    bool duringSetup_ = true;
};

} // namespace

int ReadCommandRun(const ReadOptions &options)
{
    PluginLibrary library;
    PowerMeterPlugin plugin;
    if (!CommandOpenPlugin(options.plugin, library, plugin))
        return ExitPluginUnusable;

    // A file that cannot be written is refused before the sensor is
    // touched; it is opened only once the sensor is set up.
    std::string error;
    OutputTarget out;
    if (!out.prepare(options.output, options.append, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }
    // The chart is written when the run ends; a path it cannot have is
    // better said now than after hours of readings.
    OutputTarget chart;
    if (!options.plot.empty() && !chart.prepare(options.plot, false, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }

    ReadingRunPlan plan;
    plan.count = options.count;
    plan.intervalSeconds = options.intervalSeconds;
    plan.durationSeconds = options.durationSeconds;
    ReadProgress progress(plan.count);
    bool json = options.format == OutputFormat::Json;
    ReadRecords records(out, progress, json);

    PluginCalls calls(plugin);
    if (!calls.start(options.passThrough, [&](const std::string &line) { records.pluginLine(line); }, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }

    // The run's record comes first; the identity needs no sensor.
    RunDescription run;
    PowerMeterDescription description = calls.describe();
    run.instrument = description.name;
    run.model = description.model;
    run.limits = {description.powerMinimum, description.powerMaximum};
    run.startedUtc = FormatUtc(std::chrono::system_clock::now());
    if (json)
        records.write(FormatJsonRun(run));
    if (!out.isFile())
        records.opened();

    InterruptCatch();
    if (!CommandSetUp(calls))
        return ExitSetupFailed;
    if (!out.open(error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }
    records.opened();

    if (options.format == OutputFormat::Csv && out.startsEmpty())
        records.write(FormatCsvHeader(options.unit));

    ReadingStatistics statistics;
    PlotRun plot;
    plot.instrument = run.instrument;
    plot.date = run.startedUtc.substr(0, 10);
    plot.powerMinimum = run.limits.minimum;
    plot.powerMaximum = run.limits.maximum;
    ReadingRunHandlers handlers;
    handlers.starting = [&](long index) { records.tie(index, false); };
    handlers.taken = [&](const Reading &reading) {
        ReadingLine line{reading.index, reading.utc, reading.seconds, reading.dbm,
                         LimitFlagOf(reading.dbm, run.limits.minimum, run.limits.maximum)};
        statistics.add(reading.dbm, line.flag != LimitFlag::Inside);
        if (!options.plot.empty())
            plot.points.push_back({reading.seconds, reading.dbm});
        records.tie(reading.index, true);
        progress.clear();
        return records.write(ReadFormatReading(options, line, run.limits));
    };
    handlers.sensor = [&](const SensorNews &news) { records.sensor(news); };
    handlers.settled = [&](const Reading &reading) { progress.show(reading.index, reading.seconds); };
    handlers.paceMissed = [&](long index, double took) {
        records.say("powermeter: reading " + std::to_string(index) + " took " + FormatNumber("%.3f", took) +
                    " s, longer than the interval of " + FormatNumber("%g", options.intervalSeconds) +
                    " s; readings follow as fast as the sensor allows");
        if (json)
            records.write(FormatJsonPace(index, options.intervalSeconds, took));
    };
    RunEnd end = records.failed() ? RunEnd::OutputFailed : ReadingRunLoop(calls, plan, handlers);
    progress.clear();

    if (options.format == OutputFormat::Text)
        records.write(FormatTextSummary(statistics, end));
    else if (json)
        records.write(FormatJsonSummary(statistics, end));
    out.close();

    int result = statistics.failed() > 0 ? ExitReadingFailed : ExitSuccess;
    if (out.isFile() && !out.readerGone()) {
        // The file holds the record; the screen gets the summary.
        RunEnd shown = out.failure().empty() ? end : RunEnd::OutputFailed;
        std::fputs(FormatTextSummary(statistics, shown).c_str(), stdout);
        std::fflush(stdout);
    }
    if (!out.failure().empty()) { // a reader that went away left no failure
        std::fprintf(stderr, "powermeter: %s; stopped after %ld reading%s\n", out.failure().c_str(),
                     statistics.count(), statistics.count() == 1 ? "" : "s");
        result = ExitOutputFailed;
    }
    // The chart of whatever was taken, however the run ended.
    if (!options.plot.empty()) {
        if (SvgPlotWriteFile(options.plot, SvgPlotRender(plot), error)) {
            std::fprintf(stderr, "powermeter: wrote %s (%zu reading%s)\n", options.plot.c_str(), plot.points.size(),
                         plot.points.size() == 1 ? "" : "s");
        } else {
            std::fprintf(stderr, "powermeter: %s\n", error.c_str());
            result = ExitOutputFailed;
        }
    }
    return result;
}
