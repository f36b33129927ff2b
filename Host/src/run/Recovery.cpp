/*
 * Calls powerMeterReset until it returns 0, spacing attempts one period apart from the moment the
 * failure was seen, and reports each step through news. The first failure marks the sensor lost.
 * From then on, the stop lambda makes every exit other than success report StillLost, with the
 * time lost and the retry count.
 */
#include "run/Recovery.h"

#include "run/Interrupt.h"

#include <algorithm>

using Clock = std::chrono::steady_clock;

namespace {

double RecoverySeconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

} // namespace

RecoveryEnd RecoverSensor(PluginCalls &plugin, long index, const std::function<void(const SensorNews &)> &news,
                          const RecoveryBounds &bounds)
{
    const Clock::time_point lostAt = Clock::now();
    // A negative waitSeconds leaves giveUp at max, so only a signal or runEnds can end the wait.
    Clock::time_point giveUp = Clock::time_point::max();
    if (bounds.waitSeconds >= 0.0)
        giveUp = lostAt + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounds.waitSeconds));
    Clock::time_point attempt = lostAt;
    bool lost = false;
    long retries = 0;
    auto stop = [&](RecoveryEnd end) {
        if (lost)
            news({SensorState::StillLost, index, RecoverySeconds(lostAt), 0, retries});
        return end;
    };
    for (;;) {
        if (InterruptRequested())
            return stop(RecoveryEnd::Interrupted);
        if (Clock::now() >= bounds.runEnds)
            return stop(RecoveryEnd::RunOver);
        int32_t setup = plugin.powerMeterReset();
        if (lost)
            ++retries;
        if (setup == 0) {
            // A first-try success reports SetUpAgain and still waits out the period from lostAt. A
            // later success reports Back and returns at once.
            news({lost ? SensorState::Back : SensorState::SetUpAgain, index, RecoverySeconds(lostAt), setup, retries});
            if (lost)
                return InterruptRequested() ? RecoveryEnd::Interrupted : RecoveryEnd::Recovered;
            // Set up again at once: the reading may fail at once too, so
            // not before a period is over (the run's end comes first).
            if (!InterruptWaitUntil(std::min(attempt + bounds.period, bounds.runEnds), bounds.tick))
                return RecoveryEnd::Interrupted;
            return RecoveryEnd::Recovered;
        }
        if (!lost) {
            lost = true;
            news({SensorState::Lost, index, 0.0, setup});
        } else {
            news({SensorState::Retrying, index, RecoverySeconds(lostAt), setup, retries});
        }
        attempt += bounds.period;
        // For example, with a 1 s period and waitSeconds 2.5, attempts at 0, 1 and 2 fail. attempt
        // then becomes 3, which is at or past 2.5, so it waits until 2.5 and returns WaitOver,
        // unless runEnds came first.
        if (attempt >= giveUp) {
            if (!InterruptWaitUntil(std::min(giveUp, bounds.runEnds), bounds.tick))
                return stop(RecoveryEnd::Interrupted);
            return stop(giveUp <= bounds.runEnds ? RecoveryEnd::WaitOver : RecoveryEnd::RunOver);
        }
        if (!InterruptWaitUntil(std::min(attempt, bounds.runEnds), bounds.tick))
            return stop(RecoveryEnd::Interrupted);
    }
}
