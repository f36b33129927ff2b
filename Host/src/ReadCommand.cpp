#include "CommandSupport.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Interrupt.h"
#include "OutputTarget.h"
#include "PluginCalls.h"
#include "Progress.h"
#include "ReadingRun.h"
#include "Terminal.h"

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

std::string ReadFormatReading(OutputFormat format, long index, double seconds, double dbm)
{
    switch (format) {
    case OutputFormat::Csv:
        return FormatCsvReading(index, seconds, dbm);
    case OutputFormat::Json:
        return FormatJsonReading(index, seconds, dbm);
    case OutputFormat::Text:
        break;
    }
    return FormatTextReading(dbm);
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

    long count = options.continuous ? 0 : options.count;
    ReadProgress progress(count);
    ReadRecords records(out, progress, options.format == OutputFormat::Json);
    if (!out.isFile())
        records.opened();

    PluginCalls calls(plugin);
    if (!calls.start(options.passThrough, [&](const std::string &line) { records.pluginLine(line); }, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }

    InterruptCatch();
    if (!CommandSetUp(calls))
        return ExitSetupFailed;
    if (!out.open(error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }
    records.opened();

    if (options.format == OutputFormat::Csv && out.startsEmpty())
        records.write(FormatCsvHeader());

    ReadingStatistics statistics;
    ReadingRunHandlers handlers;
    handlers.starting = [&](long index) { records.tie(index, false); };
    handlers.taken = [&](const Reading &reading) {
        statistics.add(reading.dbm);
        records.tie(reading.index, true);
        progress.clear();
        return records.write(ReadFormatReading(options.format, reading.index, reading.seconds, reading.dbm));
    };
    handlers.sensor = [&](const SensorNews &news) { records.sensor(news); };
    handlers.settled = [&](const Reading &reading) { progress.show(reading.index, reading.seconds); };
    RunEnd end = records.failed() ? RunEnd::OutputFailed : ReadingRunLoop(calls, count, handlers);
    progress.clear();

    if (options.format == OutputFormat::Text)
        records.write(FormatTextSummary(statistics, end));
    else if (options.format == OutputFormat::Json)
        records.write(FormatJsonSummary(statistics, end));
    out.close();

    int result = statistics.failed() > 0 ? ExitReadingFailed : ExitSuccess;
    if (out.readerGone())
        return result; // the reader stopped reading: nothing left to say
    if (out.isFile()) {
        // The file holds the record; the screen gets the summary.
        RunEnd shown = out.failure().empty() ? end : RunEnd::OutputFailed;
        std::fputs(FormatTextSummary(statistics, shown).c_str(), stdout);
        std::fflush(stdout);
    }
    if (!out.failure().empty()) {
        std::fprintf(stderr, "powermeter: %s; stopped after %ld reading%s\n", out.failure().c_str(),
                     statistics.count(), statistics.count() == 1 ? "" : "s");
        return ExitOutputFailed;
    }
    return result;
}
