#include "run/Recovery.h"

#include "run/Interrupt.h"

using Clock = std::chrono::steady_clock;

bool RecoverSensor(PluginCalls &plugin, long index, const std::function<void(const SensorNews &)> &news,
                   std::chrono::milliseconds period)
{
    Clock::time_point lostAt = Clock::now();
    Clock::time_point attempt = lostAt;
    bool lost = false;
    for (;;) {
        if (InterruptRequested())
            return false;
        int32_t setup = plugin.powerMeterReset();
        if (setup == 0) {
            double seconds = std::chrono::duration<double>(Clock::now() - lostAt).count();
            news({lost ? SensorState::Back : SensorState::SetUpAgain, index, seconds, setup});
            // Back after a wait: read at once. Set up again at once: the
            // reading may fail at once too, so not before a period is over.
            return lost ? !InterruptRequested() : InterruptWaitUntil(attempt + period);
        }
        if (!lost) {
            lost = true;
            news({SensorState::Lost, index, 0.0, setup});
        }
        attempt += period;
        if (!InterruptWaitUntil(attempt))
            return false;
    }
}
