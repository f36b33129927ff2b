#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "commands/RunSession.h"
#include "formats/Numbers.h"
#include "files/OutputTarget.h"
#include "files/StandardStreams.h"
#include "messages/Messages.h"
#include "run/Interrupt.h"
#include "run/ReadingRun.h"
#include "terminal/LocalClock.h"
#include "terminal/Terminal.h"
#include "terminal/WatchScreen.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

/* The live screen: drawn again after every reading, and while the run
 * waits whenever the terminal's size changed or a message left. */
class WatchDisplay {
public:
    explicit WatchDisplay(WatchState &state) : state_(state), start_(std::chrono::steady_clock::now()) {}

    bool begin()
    {
        // A second Ctrl-C ends the program at once: the terminal is given
        // back first.
        InterruptOnExit(TerminalRestore);
        live_ = TerminalScreenBegin(stdout);
        if (!live_)
            InterruptOnExit(nullptr);
        utf8_ = live_ && TerminalUsesUtf8();
        return live_;
    }
    bool live() const { return live_; }

    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

    /* False once a write failed; failure() says what. */
    bool draw()
    {
        if (!failure_.empty())
            return false;
        int columns = TerminalColumns(stdout, 80);
        int rows = TerminalRows(stdout, 24);
        bool resized = columns != columns_ || rows != rows_;
        columns_ = columns;
        rows_ = rows;
        errno = 0;
        if (!TerminalScreenDraw(stdout, WatchScreenRender(state_, columns, rows, utf8_), resized)) {
            failure_ = std::string("cannot write to the terminal: ") + std::strerror(errno != 0 ? errno : EIO);
            return false;
        }
        return true;
    }

    /* While the run waits: a new size, a message gone. */
    bool refresh()
    {
        bool forgot = WatchForget(state_, seconds());
        if (forgot || TerminalColumns(stdout, 80) != columns_ || TerminalRows(stdout, 24) != rows_)
            return draw();
        return failure_.empty();
    }

    bool end()
    {
        InterruptOnExit(nullptr);
        if (live_ && !TerminalScreenEnd(stdout) && failure_.empty())
            failure_ = std::string("cannot write to the terminal: ") + std::strerror(errno != 0 ? errno : EIO);
        live_ = false;
        return failure_.empty();
    }

    const std::string &failure() const { return failure_; }

private:
    WatchState &state_;
    std::chrono::steady_clock::time_point start_;
    bool live_ = false;
    bool utf8_ = false;
    int columns_ = 0;
    int rows_ = 0;
    std::string failure_;
};

/* What the live screen tells of the sensor. */
void WatchSensorNews(WatchState &state, const SensorNews &news, std::string &lostAt, double now)
{
    switch (news.state) {
    case SensorState::SetUpAgain:
        WatchNote(state, FormatSensorNews(news), LocalClock(), now);
        return;
    case SensorState::Lost:
        lostAt = LocalClock();
        state.sensor = "sensor lost " + lostAt + ", retrying";
        return;
    case SensorState::Retrying:
        state.sensor = "sensor lost " + lostAt + ", retrying (" + std::to_string(news.retries) + ")";
        return;
    case SensorState::Back:
        // What was said of the outage leaves with it.
        state.sensor.clear();
        state.messages.clear();
        WatchNote(state, "sensor back after " + FormatNumber("%.0f", news.lostSeconds) + " s", LocalClock(), now);
        return;
    case SensorState::StillLost:
        return;
    }
}

/* The screen's first state: the instrument, its limits, the band. */
WatchState WatchStateOf(const RunDescription &run, const PassLimits &band)
{
    WatchState state;
    state.instrument = run.instrument;
    state.powerMinimum = run.limits.minimum;
    state.powerMaximum = run.limits.maximum;
    state.band = band;
    return state;
}

/* Colour only on a screen, and never against NO_COLOR or a dumb terminal. */
bool WatchColour(bool live)
{
    const char *noColour = std::getenv("NO_COLOR");
    const char *term = std::getenv("TERM");
    return live && (noColour == nullptr || *noColour == '\0') && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

/* A live screen shows the plug-in's lines and the host's notes itself;
 * lines on the same terminal would scroll it away. */
void WatchShowMessages(RunRecords &records, WatchState &state, const WatchDisplay &display)
{
    records.setShown([&state, &display](RunRecords::RunLine kind, const std::string &text) {
        switch (kind) {
        // The status line tells of the sensor. And the screen keeps three
        // messages: the first line of each call, which says what failed,
        // not what follows it (a failed open's closing lines; nothing here
        // waits for a key).
        case RunRecords::RunLine::Sensor:
        case RunRecords::RunLine::PluginFollowing:
            return;
        case RunRecords::RunLine::Plugin:
            if (!text.empty())
                WatchRemember(state, text, LocalClock(), display.seconds());
            return;
        case RunRecords::RunLine::Note:
            WatchNote(state, text, LocalClock(), display.seconds());
            return;
        }
    });
}

/* The session's handlers, with every reading and news of the sensor also
 * shown: on the live screen, or as a line when stdout is no terminal. */
ReadingRunHandlers WatchHandlers(RunSession &run, WatchState &state, WatchDisplay &display, OutputTarget &lines,
                                 double offsetDb, std::string &lostAt)
{
    ReadingRunHandlers handlers = run.handlers();
    handlers.taken = [record = handlers.taken, &state, &display, &lines, offsetDb](const Reading &reading) {
        // The plug-in's limits judge what the sensor read, before the offset.
        bool outside = LimitFlagOf(reading.dbm, state.powerMinimum, state.powerMaximum) != LimitFlag::Inside;
        state.index = reading.index;
        state.latestDbm = reading.dbm + offsetDb;
        state.statistics.add(state.latestDbm, outside);
        WatchKeep(state, state.latestDbm);
        if (!record(reading))
            return false;
        if (display.live())
            return display.draw();
        return lines.write(WatchLine(state));
    };
    handlers.sensor = [recordNews = handlers.sensor, &state, &display, &lostAt](const SensorNews &news) {
        recordNews(news);
        if (!display.live())
            return;
        WatchSensorNews(state, news, lostAt, display.seconds());
        display.draw();
    };
    handlers.waiting = [&display] {
        if (display.live())
            display.refresh();
    };
    return handlers;
}

} // namespace

int WatchCommandRun(const RunOptions &options)
{
    if (!StandardOutputReady())
        return ExitOutputFailed;
    RunSession run(options, RunKind::Watch);
    int begun = run.begin();
    if (begun != 0)
        return begun;

    WatchState state = WatchStateOf(run.description(), options.limits);
    WatchDisplay display(state);
    OutputTarget lines; // one line per reading when stdout is no terminal
    std::string error;
    lines.prepare("", false, error);
    state.colour = WatchColour(display.begin());
    if (display.live()) {
        WatchShowMessages(run.records(), state, display);
        display.draw(); // "waiting for the first reading" at once, not a blank screen
    }

    std::string lostAt;
    RunEnd end = run.loop(WatchHandlers(run, state, display, lines, options.offsetDb, lostAt));
    display.end();
    // A screen that could not be written ends the run as output failed.
    bool screenFailed = !display.failure().empty() || !lines.failure().empty();
    return run.finish(run.stop(screenFailed ? RunEnd::OutputFailed : end));
}
