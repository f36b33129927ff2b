/* The loop of readings that read and watch share. */
#ifndef POWERMETER_HOST_READING_RUN_H
#define POWERMETER_HOST_READING_RUN_H

#include "readings/ReadingTypes.h"
#include "run/PluginCalls.h"

#include <chrono>
#include <functional>
#include <string>

/* One reading as the loop hands it on: its number from 1, when it was
 * taken (wall clock, and seconds since the run began) and the plug-in's
 * value. */
struct Reading {
    long index;
    std::string utc;
    double seconds;
    double dbm;
};

/* How long a run lasts and how fast it goes. */
struct ReadingRunPlan {
    long count = 0;               /* readings; 0: no limit */
    double intervalSeconds = 0.0; /* a reading starts this long after the last began; 0: at once */
    double durationSeconds = 0.0; /* the run ends then, whatever it is doing; 0: no limit */
    double sensorWaitSeconds = -1.0; /* how long a lost sensor is waited for; below 0: for ever */
    std::chrono::milliseconds setupPeriod = std::chrono::seconds(1); /* between set-ups of a lost sensor */
};

/* What a caller does with each reading and with news of the sensor. */
struct ReadingRunHandlers {
    /* Just before a reading is taken (may be empty). */
    std::function<void(long index)> starting;
    /* As soon as a reading is taken; false stops the run at once (its
     * output could not be written). */
    std::function<bool(const Reading &)> taken;
    /* After a failed reading: the sensor set up again, lost, back. */
    std::function<void(const SensorNews &)> sensor;
    /* Once any set-up that followed the reading is over (may be empty). */
    std::function<void(const Reading &)> settled;
    /* The interval could not be held: reading `index` and what followed it
     * took `tookSeconds`. Once a run (may be empty). */
    std::function<void(long index, double tookSeconds)> paceMissed;
    /* Every few tens of milliseconds while the run waits (may be empty). */
    std::function<void()> waiting;
};

/* Takes readings one after another as the plan says, until the count is
 * reached, the duration is over or a signal comes. A reading that takes
 * longer than the interval just delays the next one. After a failed
 * reading that is not the last, the sensor is set up again (RecoverSensor)
 * before the next; a sensor that stays away longer than the plan waits
 * ends the run (SensorLost). The duration and a signal end the run
 * whatever it is waiting for; only a reading in progress finishes first,
 * and no set-up starts after them. */
RunEnd ReadingRunLoop(PluginCalls &plugin, const ReadingRunPlan &plan, const ReadingRunHandlers &handlers);

#endif /* POWERMETER_HOST_READING_RUN_H */
