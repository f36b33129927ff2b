#include "commands/RunSession.h"

#include "commands/ExitCodes.h"
#include "formats/Numbers.h"
#include "files/OutputFiles.h"
#include "formats/UtcTime.h"
#include "plot/RunFileFields.h"
#include "messages/Messages.h"
#include "commands/CommandSupport.h"
#include "run/Interrupt.h"
#include "run/Recovery.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

namespace {

std::string RunSessionReading(const RunOptions &options, const ReadingLine &line, const PowerLimits &limits,
                              const CsvColumns &columns)
{
    switch (options.format) {
    case OutputFormat::Csv:
        // The offset and the limits go with every row, so that a reader
        // never loses them, and appended runs keep their own.
        return FormatCsvReading(line, options.unit, columns);
    case OutputFormat::Json:
        return FormatJsonReading(line);
    case OutputFormat::Text:
        break;
    }
    return FormatTextReading(line, options.unit, limits);
}

/* The summary for people: the figures, the offset and the verdict. */
std::string RunSessionTextSummary(const ReadingStatistics &statistics, const RunStop &stop, double offsetDb,
                                  const PassLimits &limits, const LimitVerdict &verdict)
{
    std::string text = FormatTextSummary(statistics, stop) + FormatTextOffset(offsetDb);
    return limits.given ? text + FormatTextVerdict(limits, verdict, statistics.count()) : text;
}

int RunSessionRefuse(const std::string &error, int code)
{
    SayError(error);
    return code;
}

/* "Quit at once": the terminal as it was, no temporary chart left. Runs in
 * a signal handler. */
void RunSessionQuitAtOnce()
{
    TerminalRestore();
    OutputRemoveUnfinished();
}

/* A wait that ends on the next signal. */
std::function<bool()> RunSessionUntilSignal()
{
    int seen = InterruptCount();
    return [seen] { return InterruptCount() == seen; };
}

/* The exit code of a run that ended so: 128 + the signal (a Ctrl-C that
 * ends an open-ended run aside), 4 when the sensor stayed away, 1 when a
 * reading failed, otherwise 0. */
int RunSessionExitCode(const RunStop &stop, int signal, bool openEnded, long failed)
{
    if (stop.end == RunEnd::OutputFailed)
        return ExitOutputFailed;
    if (stop.end == RunEnd::SensorLost)
        return ExitSetupFailed;
    if (stop.end == RunEnd::Interrupted && signal != 0 && !(signal == InterruptCtrlC && openEnded))
        return 128 + signal;
    return failed > 0 ? ExitReadingFailed : ExitSuccess;
}

} // namespace

RunSession::RunSession(const RunOptions &options, RunKind kind)
    : options_(options), kind_(kind), keepsRecords_(kind == RunKind::Read || !options.output.empty()),
      progressShown_(kind == RunKind::Read), openEnded_(options.count == 0 && options.durationSeconds <= 0.0),
      verdictLimits_(kind == RunKind::Read ? options.limits : PassLimits()), progress_(options.count),
      records_(out_, progress_, options.format == OutputFormat::Json),
      csvColumns_{options.offsetGiven || options.offsetDb != 0.0, options.offsetDb, verdictLimits_}
{
    if (!keepsRecords_)
        records_.discard();
}

int RunSession::begin()
{
    if (!CommandOpenPlugin(options_.plugin, library_, plugin_))
        return ExitPluginUnusable;
    driver_ = CommandDriver(options_.plugin, true);

    int prepared = prepareOutputs();
    if (prepared != ExitSuccess)
        return prepared;

    calls_.start(options_.passThrough, [this](const std::string &line, bool first) { records_.pluginLine(line, first); });
    writeRunRecord();

    InterruptOnExit(RunSessionQuitAtOnce);
    InterruptCatch();
    int setUp = setUpSensor();
    if (setUp != ExitSuccess)
        return setUp;
    std::string error;
    if (keepsRecords_ && !out_.open(error, RunSessionUntilSignal()))
        return RunSessionRefuse(error, ExitOutputFailed);
    records_.opened();
    if (keepsRecords_ && options_.format == OutputFormat::Csv)
        out_.writeLead(FormatCsvHeader(options_.unit, csvColumns_));

    if (!options_.plot.empty())
        startChart();
    return ExitSuccess;
}

int RunSession::prepareOutputs()
{
    // A file that cannot be written, or that holds other records than
    // these, is refused before the sensor is touched; it is opened only
    // once the sensor is set up.
    std::string error;
    // Standard output carries the records or the summary, and watch's
    // screen: a chart there would be mixed into them, and so would records
    // into the screen.
    if (options_.plot == "-")
        return RunSessionRefuse("--plot -: standard output carries the run's summary; name a file for the chart",
                                ExitUsage);
    if (kind_ == RunKind::Watch && options_.output == "-")
        return RunSessionRefuse("-o - and the live screen are both standard output; name a file for the records",
                                ExitUsage);
    std::string output = keepsRecords_ ? options_.output : std::string();
    if (!OutputCheckCollisions({{"-o", output}, {"--plot", options_.plot}}, PluginLibraryLoadedFiles(), error))
        return RunSessionRefuse(error, ExitUsage);
    if (keepsRecords_ &&
        !out_.prepare(options_.output, options_.append, error,
                      {options_.format, FormatCsvHeader(options_.unit, csvColumns_)}))
        return RunSessionRefuse(error, out_.usageError() ? ExitUsage : ExitOutputFailed);
    // The chart is written when the run ends; a path it cannot have is
    // better said now than after hours of readings.
    if (!options_.plot.empty() && !chart_.prepare(options_.plot, false, error))
        return RunSessionRefuse(error, ExitOutputFailed);
    return ExitSuccess;
}

void RunSession::writeRunRecord()
{
    // The identity needs no sensor.
    PowerMeterDescription description = calls_.describe();
    run_.instrument = description.name;
    run_.model = description.model;
    run_.limits = {description.powerMinimum, description.powerMaximum};
    run_.startedUtc = FormatUtc(std::chrono::system_clock::now());
    run_.offsetDb = options_.offsetDb;
    run_.driver = driver_.path;
    run_.driverIdentity = driver_.description;
    if (options_.format == OutputFormat::Json) {
        records_.write(FormatJsonRun(run_));
        out_.setLead(FormatJsonRun(run_));
    }
    if (!out_.isFile())
        records_.opened();
}

void RunSession::startChart()
{
    // What plot gathers from a file, gathered as the run goes: memory of a
    // fixed size, however long the run.
    plot_ = std::make_unique<PlotData>();
    plot_->instrument = run_.instrument;
    plot_->date = run_.startedUtc.substr(0, 10);
    plot_->powerMinimum = run_.limits.minimum;
    plot_->powerMaximum = run_.limits.maximum;
    plot_->simulated = CommandDriverSimulated(driver_);
    if (csvColumns_.offset) {
        // The limits are the sensor's; the readings carry the offset.
        plot_->offsetDb = options_.offsetDb;
        plot_->powerMinimum += options_.offsetDb;
        plot_->powerMaximum += options_.offsetDb;
    }
    plot_->startRun(RunFileUtc(run_.startedUtc));
    plot_->setRunLimits(verdictLimits_, csvColumns_.offset ? options_.offsetDb : std::numeric_limits<double>::quiet_NaN());
}

int RunSession::setUpSensor()
{
    if (!options_.sensorWaitGiven)
        return CommandSetUp(calls_) ? ExitSuccess : ExitSetupFailed;
    // An explicit wait waits for a sensor absent at the start too: a
    // logger started at boot, before the sensor is plugged in.
    int32_t setup = calls_.equipmentSetup();
    if (setup == 0)
        return ExitSuccess;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point absentSince = Clock::now();
    records_.sensor({SensorState::Lost, 0, 0.0, setup});
    RecoveryBounds bounds;
    if (options_.durationSeconds > 0.0)
        bounds.runEnds = absentSince + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(options_.durationSeconds));
    // The set-up above was the first try: the wait counts from it.
    bounds.waitSeconds = options_.sensorWaitSeconds < 0.0 ? -1.0 : std::max(0.0, options_.sensorWaitSeconds - 1.0);
    double waited = 0.0;
    auto news = [&](SensorNews told) {
        if (told.state == SensorState::Lost)
            return; // said already
        told.lostSeconds = std::chrono::duration<double>(Clock::now() - absentSince).count();
        ++told.retries;
        waited = told.lostSeconds;
        records_.sensor(told);
    };
    RecoveryEnd end = RecoveryEnd::Interrupted;
    if (InterruptWaitUntil(std::min(absentSince + std::chrono::seconds(1), bounds.runEnds)))
        end = RecoverSensor(calls_, 0, news, bounds); // tells StillLost itself
    else
        records_.sensor({SensorState::StillLost, 0, std::chrono::duration<double>(Clock::now() - absentSince).count(), 0});
    if (end == RecoveryEnd::Recovered)
        return ExitSuccess;
    if (end == RecoveryEnd::Interrupted)
        return 128 + InterruptSignal();
    SayError("stopped waiting for the sensor after " + FormatNumber("%.0f", waited) +
             " s (--wait-for-sensor); no reading was taken");
    return ExitSetupFailed;
}

RunEnd RunSession::loop(const ReadingRunHandlers &handlers)
{
    ReadingRunPlan plan;
    plan.count = options_.count;
    plan.intervalSeconds = options_.intervalSeconds;
    plan.durationSeconds = options_.durationSeconds;
    plan.sensorWaitSeconds = options_.sensorWaitSeconds;
    // Records that already failed (a CSV header) end the run before it starts.
    return records_.failed() ? RunEnd::OutputFailed : ReadingRunLoop(calls_, plan, handlers);
}

ReadingRunHandlers RunSession::handlers()
{
    ReadingRunHandlers handlers;
    handlers.starting = [this](long index) { records_.tie(index, false); };
    handlers.taken = [this](const Reading &reading) {
        // The plug-in's limits are the sensor's: they judge what it read,
        // before the offset.
        ReadingLine line{reading.index, reading.utc, reading.seconds, reading.dbm + options_.offsetDb,
                         LimitFlagOf(reading.dbm, run_.limits.minimum, run_.limits.maximum)};
        line.pass = PassFlagOf(line.dbm, verdictLimits_);
        records_.tie(reading.index, true);
        progress_.clear();
        // Only a reading that reached the output counts, in the summary
        // and in the chart.
        if (!records_.write(RunSessionReading(options_, line, run_.limits, csvColumns_)))
            return false;
        statistics_.add(line.dbm, line.flag != LimitFlag::Inside);
        judge_.add(line.index, line.dbm);
        if (plot_)
            plot_->add(reading.seconds, line.dbm);
        lastRecorded_ = reading.index;
        return true;
    };
    handlers.sensor = [this](const SensorNews &news) {
        if (news.state == SensorState::StillLost)
            sensorAwaySeconds_ = news.lostSeconds;
        records_.sensor(news);
    };
    if (progressShown_)
        handlers.settled = [this](const Reading &reading) { progress_.show(reading.index, reading.seconds); };
    handlers.paceMissed = [this](long index, double took) {
        records_.say("reading " + std::to_string(index) + " took " + FormatNumber("%.3f", took) +
                     " s, longer than the interval of " + FormatNumber("%g", options_.intervalSeconds) +
                     " s; readings follow as fast as the sensor allows");
        if (options_.format == OutputFormat::Json)
            records_.write(FormatJsonPace(index, options_.intervalSeconds, took));
    };
    return handlers;
}

RunStop RunSession::stop(RunEnd end) const
{
    RunStop stop(records_.failed() ? RunEnd::OutputFailed : end);
    if (out_.terminalGone()) {
        // The terminal the records went to closed: a hang-up, even when
        // its SIGHUP is still on its way.
        InterruptNote(InterruptHangUp);
        stop.end = RunEnd::Interrupted;
    }
    if (stop.end == RunEnd::Interrupted)
        stop.signal = InterruptSignalName(InterruptSignal());
    stop.sensorAwaySeconds = sensorAwaySeconds_;
    return stop;
}

int RunSession::finish(const RunStop &stop)
{
    progress_.clear();
    records_.setShown(nullptr);
    LimitVerdict verdict = judge_.verdict(statistics_);
    closeRecords(stop, verdict);
    if (stop.end == RunEnd::SensorLost)
        SayError("stopped waiting for the sensor after " + FormatNumber("%.0f", stop.sensorAwaySeconds) +
                 " s (--wait-for-sensor); " + Plural(statistics_.count(), "reading", "readings") + " kept");
    bool written = showSummary(stop, verdict);
    written = recordsWritten() && written;
    written = drawChart() && written;
    return written ? exitCode(stop, verdict) : ExitOutputFailed;
}

void RunSession::closeRecords(const RunStop &stop, const LimitVerdict &verdict)
{
    if (options_.format == OutputFormat::Text)
        records_.write(RunSessionTextSummary(statistics_, stop, options_.offsetDb, verdictLimits_, verdict));
    else if (options_.format == OutputFormat::Json)
        records_.write(FormatJsonSummary(statistics_, stop, verdictLimits_, verdict));
    if (keepsRecords_)
        out_.close();
}

bool RunSession::showSummary(const RunStop &stop, const LimitVerdict &verdict)
{
    bool recordsOnStdout = keepsRecords_ && !out_.isFile();
    if ((recordsOnStdout || out_.sameAsStandardOutput()) && verdictLimits_.given && options_.format != OutputFormat::Text) {
        // Data on stdout has no room for people: the verdict goes to stderr.
        std::string said = FormatTextVerdict(verdictLimits_, verdict, statistics_.count());
        said.pop_back();
        said.replace(0, said.find_first_not_of(' ', 6), "limits "); // the summary's column is no column here
        if (verdict.pass)
            SayNote(said);
        else
            SayError(said);
    }
    if (recordsOnStdout || out_.sameAsStandardOutput())
        return true;
    // The records are elsewhere; the screen gets the summary.
    RunStop shown = stop;
    if (!out_.failure().empty())
        shown.end = RunEnd::OutputFailed;
    OutputTarget screen;
    std::string error;
    bool ready = screen.prepare("", false, error); // "standard output is closed"
    if ((ready && screen.write(RunSessionTextSummary(statistics_, shown, options_.offsetDb, verdictLimits_, verdict))) ||
        screen.readerGone())
        return true;
    SayError(ready ? screen.failure() : error);
    return false;
}

bool RunSession::recordsWritten() const
{
    if (out_.failure().empty()) // a reader that went away left no failure
        return true;
    std::string kept = lastRecorded_ > 0 ? "the last reading recorded whole is reading " + std::to_string(lastRecorded_)
                                         : std::string("no reading was recorded");
    SayError(out_.failure() + "; " + kept);
    return false;
}

bool RunSession::drawChart() const
{
    // The chart of whatever was taken, however the run ended.
    if (!plot_)
        return true;
    std::string error;
    if (!SvgPlotWriteFile(options_.plot, SvgPlotRender(*plot_), error, RunSessionUntilSignal())) {
        SayError(error);
        return false;
    }
    SayNote("wrote " + options_.plot + " (" + Plural(plot_->count(), "reading", "readings") + ")");
    return true;
}

int RunSession::exitCode(const RunStop &stop, const LimitVerdict &verdict) const
{
    int result = RunSessionExitCode(stop, InterruptSignal(), openEnded_, statistics_.failed());
    if (verdictLimits_.given && !verdict.pass && (result == ExitSuccess || result == ExitReadingFailed))
        return ExitLimitsFailed;
    return result;
}
