/* The loop of readings that read and watch share. */
#ifndef POWERMETER_HOST_READING_RUN_H
#define POWERMETER_HOST_READING_RUN_H

#include "PluginCalls.h"
#include "ReadingFormat.h"
#include "Recovery.h"

#include <functional>

/* One reading as the loop hands it on: its number from 1, the seconds since
 * the run began, and the plug-in's value. */
struct Reading {
    long index;
    double seconds;
    double dbm;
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
};

/* Takes readings one after another, `count` of them (0: until Ctrl-C).
 * After a failed reading that is not the last, the sensor is set up again
 * (RecoverSensor) before the next. Ctrl-C ends the run after the reading
 * or the wait in progress, and no set-up starts once it was pressed. */
RunEnd ReadingRunLoop(PluginCalls &plugin, long count, const ReadingRunHandlers &handlers);

#endif /* POWERMETER_HOST_READING_RUN_H */
