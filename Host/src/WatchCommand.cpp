/*
 * Opens the plug-in, sets the sensor up and shows each reading until the count is reached or
 * Ctrl-C is pressed. On a live terminal the whole screen is redrawn in place with big digits and a
 * bar between the instrument's power limits; elsewhere each reading gets one line. The text
 * summary follows in both cases, and the exit code reports whether any reading failed.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "ExitCodes.h"
#include "Interrupt.h"
#include "ReadingRun.h"
#include "Terminal.h"
#include "WatchScreen.h"

#include <cstdio>

int WatchCommandRun(const WatchOptions &options)
{
    PluginLibrary library;
    PowerMeterPlugin plugin;
    if (!CommandOpenPlugin(options.plugin, library, plugin))
        return ExitPluginUnusable;

    // Catching Ctrl-C before set-up lets a press during set-up or during readings be seen by the
    // loop's checks.
    InterruptCatch();
    if (!CommandSetUp(plugin))
        return ExitSetupFailed;

    PowerMeterDescription description = PowerMeterDescribe(plugin);
    WatchState state;
    state.instrument = description.name;
    state.powerMinimum = description.powerMinimum;
    state.powerMaximum = description.powerMaximum;

    bool live = TerminalScreenBegin(stdout);
    // Block glyphs are drawn only on a live screen whose terminal uses UTF-8.
    bool utf8 = live && TerminalUsesUtf8();

    ReadingRunHandlers handlers;
    handlers.taken = [&](const Reading &reading) {
        state.index = reading.index;
        state.latestDbm = reading.dbm;
        state.statistics.add(reading.dbm);
        if (live) {
            TerminalScreenDraw(stdout, WatchScreenRender(state, TerminalColumns(stdout, 80), utf8));
        } else {
            std::fputs(WatchLine(state).c_str(), stdout);
            std::fflush(stdout);
        }
    };
    // A live screen shows a failed reading itself; a set-up's lines would
    // scroll it away.
    RunEnd end = ReadingRunLoop(plugin, options.count, handlers, live ? nullptr : stderr);
    if (live)
        TerminalScreenEnd(stdout);
    std::fputs(FormatTextSummary(state.statistics, end).c_str(), stdout);
    std::fflush(stdout);
    return state.statistics.failed() > 0 ? ExitReadingFailed : ExitSuccess;
}
