/* The loop of readings that read and watch share. */
#ifndef POWERMETER_HOST_READING_RUN_H
#define POWERMETER_HOST_READING_RUN_H

#include "PowerMeterPlugin.h"
#include "ReadingFormat.h"

#include <cstdio>
#include <functional>

/* One reading as the loop hands it on: its number from 1, the seconds since
 * the run began, and the plug-in's value. */
struct Reading {
    long index;
    double seconds;
    double dbm;
};

/* What a caller does with each reading: `taken` runs as soon as it is
 * taken, `settled` (may be empty) once any set-up that followed it is over. */
struct ReadingRunHandlers {
    std::function<void(const Reading &)> taken;
    std::function<void(const Reading &)> settled;
};

/* Takes readings one after another, `count` of them (0: until Ctrl-C),
 * stopping early at Ctrl-C. After a failed reading that is not the last,
 * the sensor is set up again (RecoverAfterFailedReading), with its lines
 * going to `report` (nullptr: none). */
RunEnd ReadingRunLoop(const PowerMeterPlugin &plugin, long count, const ReadingRunHandlers &handlers,
                      std::FILE *report);

#endif /* POWERMETER_HOST_READING_RUN_H */
