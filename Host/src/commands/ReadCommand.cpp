#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "commands/RunRecords.h"
#include "formats/Numbers.h"
#include "formats/OutputTarget.h"
#include "formats/ReadingFormat.h"
#include "formats/UtcTime.h"
#include "plot/SvgPlot.h"
#include "run/CommandSupport.h"
#include "run/Interrupt.h"
#include "run/PluginCalls.h"
#include "run/ReadingRun.h"
#include "terminal/ProgressLine.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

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
    ProgressLine progress(plan.count);
    bool json = options.format == OutputFormat::Json;
    RunRecords records(out, progress, json);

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
