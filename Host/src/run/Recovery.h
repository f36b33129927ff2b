/* What a run does after a failed reading, before it takes the next one:
 * it sets the sensor up again, and while that fails, waits for the sensor
 * to come back, taking no reading meanwhile. */
#ifndef POWERMETER_HOST_RECOVERY_H
#define POWERMETER_HOST_RECOVERY_H

#include "readings/ReadingTypes.h"
#include "run/PluginCalls.h"

#include <chrono>
#include <functional>

/* Sets the sensor up again with PowerMeterReset; while that fails, tries
 * again once every `period`. Waits out the rest of `period` after the
 * failed reading in any case, so that readings that fail at once do not
 * spin. Stops at once, without starting a set-up, once Ctrl-C was pressed:
 * then returns false. */
bool RecoverSensor(PluginCalls &plugin, long index, const std::function<void(const SensorNews &)> &news,
                   std::chrono::milliseconds period = std::chrono::seconds(1));

#endif /* POWERMETER_HOST_RECOVERY_H */
