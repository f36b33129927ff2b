/* What a run does after a failed reading, before it takes the next one:
 * it sets the sensor up again, and while that fails, waits for the sensor
 * to come back, taking no reading meanwhile, for as long as the run lets
 * it. */
#ifndef POWERMETER_HOST_RECOVERY_H
#define POWERMETER_HOST_RECOVERY_H

#include "readings/ReadingTypes.h"
#include "run/PluginCalls.h"

#include <chrono>
#include <functional>

/* How long the recovery may go on. */
struct RecoveryBounds {
    /* No set-up starts after this (the run's --duration), and no wait
     * lasts beyond it. */
    std::chrono::steady_clock::time_point runEnds = std::chrono::steady_clock::time_point::max();
    /* How long a lost sensor is waited for, from the failed reading; below
     * 0: for ever. */
    double waitSeconds = -1.0;
    /* One set-up every period. */
    std::chrono::milliseconds period = std::chrono::seconds(1);
    /* Called every few tens of milliseconds while waiting (may be empty). */
    std::function<void()> tick;
};

enum class RecoveryEnd {
    Recovered,   /* the sensor is set up: the run goes on */
    Interrupted, /* a signal came */
    RunOver,     /* the run's time is up */
    WaitOver,    /* the sensor stayed away longer than waitSeconds */
};

/* Sets the sensor up again with PowerMeterReset; while that fails, tries
 * again once every period. Waits out the rest of the period after the
 * failed reading in any case, so that readings that fail at once do not
 * spin. Stops at once, without starting a set-up, once a signal came.
 * News: SetUpAgain, or Lost, Retrying for each later failure, then Back;
 * StillLost when it ends while the sensor is lost. */
RecoveryEnd RecoverSensor(PluginCalls &plugin, long index, const std::function<void(const SensorNews &)> &news,
                          const RecoveryBounds &bounds = RecoveryBounds());

#endif /* POWERMETER_HOST_RECOVERY_H */
