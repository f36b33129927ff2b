/* What a run does after a failed reading, before it takes the next one:
 * it sets the sensor up again, and while that fails, waits for the sensor
 * to come back, taking no reading meanwhile. */
#ifndef POWERMETER_HOST_RECOVERY_H
#define POWERMETER_HOST_RECOVERY_H

#include "PluginCalls.h"

#include <chrono>
#include <cstdint>
#include <functional>

/* What a caller hears of the sensor after a failed reading. */
enum class SensorState {
    SetUpAgain, /* the set-up right after the failed reading succeeded */
    Lost,       /* it failed: the sensor is taken to be gone */
    Back,       /* a later set-up succeeded: the sensor is back */
};

struct SensorNews {
    SensorState state;
    long index;           /* the failed reading's number */
    double lostSeconds;   /* Back: how long the sensor was gone */
    int32_t setupResult;  /* Lost: what PowerMeterReset returned */
};

/* Sets the sensor up again with PowerMeterReset; while that fails, tries
 * again once every `period`. Waits out the rest of `period` after the
 * failed reading in any case, so that readings that fail at once do not
 * spin. Stops at once, without starting a set-up, once Ctrl-C was pressed:
 * then returns false. */
bool RecoverSensor(PluginCalls &plugin, long index, const std::function<void(const SensorNews &)> &news,
                   std::chrono::milliseconds period = std::chrono::seconds(1));

#endif /* POWERMETER_HOST_RECOVERY_H */
