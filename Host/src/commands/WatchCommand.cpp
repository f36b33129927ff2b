#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "formats/ReadingFormat.h"
#include "run/CommandSupport.h"
#include "run/Interrupt.h"
#include "run/PluginCalls.h"
#include "run/ReadingRun.h"
#include "terminal/Terminal.h"
#include "terminal/WatchScreen.h"

#include <cstdio>

int WatchCommandRun(const WatchOptions &options)
{
    PluginLibrary library;
    PowerMeterPlugin plugin;
    if (!CommandOpenPlugin(options.plugin, library, plugin))
        return ExitPluginUnusable;

    // A live screen shows the plug-in's latest line and the sensor's state
    // itself; lines on the same terminal would scroll it away.
    bool live = false;
    WatchState state;
    auto say = [](const std::string &line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    PluginCalls calls(plugin);
    std::string error;
    auto onLine = [&](const std::string &line) {
        if (!live)
            say(FormatPluginLine(line));
        else if (!line.empty())
            WatchRemember(state, line);
    };
    if (!calls.start(options.passThrough, onLine, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }

    InterruptCatch();
    if (!CommandSetUp(calls))
        return ExitSetupFailed;

    PowerMeterDescription description = calls.describe();
    state.instrument = description.name;
    state.powerMinimum = description.powerMinimum;
    state.powerMaximum = description.powerMaximum;

    live = TerminalScreenBegin(stdout);
    bool utf8 = live && TerminalUsesUtf8();
    auto draw = [&] { TerminalScreenDraw(stdout, WatchScreenRender(state, TerminalColumns(stdout, 80), utf8)); };
    if (live)
        draw(); // "waiting for the first reading" at once, not a blank screen

    ReadingRunPlan plan;
    plan.count = options.count;
    plan.intervalSeconds = options.intervalSeconds;
    plan.durationSeconds = options.durationSeconds;
    ReadingRunHandlers handlers;
    handlers.taken = [&](const Reading &reading) {
        state.index = reading.index;
        state.latestDbm = reading.dbm;
        bool outside = LimitFlagOf(reading.dbm, state.powerMinimum, state.powerMaximum) != LimitFlag::Inside;
        state.statistics.add(reading.dbm, outside);
        WatchKeep(state, reading.dbm);
        if (live) {
            draw();
            return true;
        }
        std::fputs(WatchLine(state).c_str(), stdout);
        return std::fflush(stdout) == 0;
    };
    handlers.sensor = [&](const SensorNews &news) {
        state.sensor = FormatSensorNews(news);
        if (live)
            draw();
        else
            say("powermeter: " + state.sensor);
    };
    RunEnd end = ReadingRunLoop(calls, plan, handlers);
    if (live)
        TerminalScreenEnd(stdout);
    std::fputs(FormatTextSummary(state.statistics, end).c_str(), stdout);
    std::fflush(stdout);
    return state.statistics.failed() > 0 ? ExitReadingFailed : ExitSuccess;
}
