/*
 * Runs the reading loop that read and watch share. Each pass checks for Ctrl-C, calls starting,
 * takes one reading, and hands it to taken, whose false ends the run as OutputFailed. After a NaN
 * reading that is not the last, RecoverSensor runs before settled.
 */
#include "ReadingRun.h"

#include "Interrupt.h"

#include <chrono>
#include <cmath>

RunEnd ReadingRunLoop(PluginCalls &plugin, long count, const ReadingRunHandlers &handlers)
{
    auto start = std::chrono::steady_clock::now();
    for (long index = 1; count == 0 || index <= count; ++index) {
        if (InterruptRequested())
            return RunEnd::Interrupted;
        if (handlers.starting)
            handlers.starting(index);
        Reading reading;
        reading.index = index;
        reading.dbm = plugin.powerMeterPower();
        reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!handlers.taken(reading))
            return RunEnd::OutputFailed;
        bool more = count == 0 || index < count;
        // A NaN from the last reading starts no recovery, because no further reading needs the
        // sensor.
        if (std::isnan(reading.dbm) && more && !RecoverSensor(plugin, index, handlers.sensor))
            return RunEnd::Interrupted;
        if (handlers.settled)
            handlers.settled(reading);
    }
    return RunEnd::Completed;
}
