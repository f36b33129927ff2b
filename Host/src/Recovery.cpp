#include "Recovery.h"

#include "Interrupt.h"

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

/* Sleeps until `until` in short steps; false if Ctrl-C came first. */
bool RecoveryWaitUntil(Clock::time_point until)
{
    const auto step = std::chrono::milliseconds(50);
    for (;;) {
        if (InterruptRequested())
            return false;
        auto now = Clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(until - now < step ? until - now : step);
    }
}

} // namespace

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
            return lost ? !InterruptRequested() : RecoveryWaitUntil(attempt + period);
        }
        if (!lost) {
            lost = true;
            news({SensorState::Lost, index, 0.0, setup});
        }
        attempt += period;
        if (!RecoveryWaitUntil(attempt))
            return false;
    }
}
