/*
 * Drives a run reading by reading. Each pass checks for a signal and the run's end, then takes a
 * value through PluginCalls and hands it to the caller. On a NaN that is not the last reading, it
 * lets RecoverSensor set the sensor up again, then waits out the interval. The plan's duration
 * becomes the recovery bounds' runEnds, so the loop and the recovery stop at the same moment.
 */
#include "run/ReadingRun.h"

#include "formats/UtcTime.h"
#include "run/Interrupt.h"
#include "run/Recovery.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

double ReadingRunSeconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

RunEnd ReadingRunLoop(PluginCalls &plugin, const ReadingRunPlan &plan, const ReadingRunHandlers &handlers)
{
    const Clock::time_point start = Clock::now();
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.intervalSeconds));
    RecoveryBounds bounds;
    // Without a duration, runEnds stays at time_point::max(), so the check before each reading
    // never ends the run.
    if (plan.durationSeconds > 0.0)
        bounds.runEnds =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(plan.durationSeconds));
    bounds.waitSeconds = plan.sensorWaitSeconds;
    bounds.period = plan.setupPeriod;
    bounds.tick = handlers.waiting;
    bool paceSaid = false;
    // A count of 0 runs until the duration ends or a signal comes; a count of 3 takes indices 1, 2
    // and 3.
    for (long index = 1; plan.count == 0 || index <= plan.count; ++index) {
        if (InterruptRequested())
            return RunEnd::Interrupted;
        Clock::time_point began = Clock::now();
        if (began >= bounds.runEnds)
            return RunEnd::Completed;
        if (handlers.starting)
            handlers.starting(index);
        Reading reading;
        reading.index = index;
        reading.dbm = plugin.powerMeterPower();
        reading.utc = FormatUtc(std::chrono::system_clock::now());
        reading.seconds = ReadingRunSeconds(start, Clock::now());
        if (!handlers.taken(reading))
            return RunEnd::OutputFailed;
        // more is false on the last reading, so a NaN there ends the run without a set-up, and no
        // wait follows it.
        bool more = plan.count == 0 || index < plan.count;
        if (std::isnan(reading.dbm) && more) {
            switch (RecoverSensor(plugin, index, handlers.sensor, bounds)) {
            case RecoveryEnd::Interrupted:
                return RunEnd::Interrupted;
            case RecoveryEnd::RunOver:
                return RunEnd::Completed;
            case RecoveryEnd::WaitOver:
                return RunEnd::SensorLost;
            case RecoveryEnd::Recovered:
                break;
            }
        }
        if (handlers.settled)
            handlers.settled(reading);
        // Readings with no interval follow each other at once, with no wait and no pace check.
        if (!more || plan.intervalSeconds <= 0.0)
            continue;
        // The next reading starts an interval after this one began; one
        // that took longer delays it, and the pace is not caught up later.
        Clock::time_point next = began + interval;
        Clock::time_point now = Clock::now();
        if (now > next) {
            // After a failed reading the set-up is what took the time.
            if (!paceSaid && handlers.paceMissed && !std::isnan(reading.dbm)) {
                handlers.paceMissed(index, ReadingRunSeconds(began, now));
                paceSaid = true;
            }
        } else if (!InterruptWaitUntil(std::min(next, bounds.runEnds), handlers.waiting)) {
            return RunEnd::Interrupted;
        }
    }
    return RunEnd::Completed;
}
