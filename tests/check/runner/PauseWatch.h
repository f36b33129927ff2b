/*
 * PauseWatch.h - the pauses the plug-in asks the operating system for,
 * logged while an entry point runs. It works by defining nanosleep in the
 * executable, so it exists only where that is possible (glibc); elsewhere
 * PauseWatchAvailable() says no and the runner prints a note.
 */
#ifndef POWERMETER_TESTS_PAUSE_WATCH_H
#define POWERMETER_TESTS_PAUSE_WATCH_H

#include "DriverExchange.h"

#ifdef __cplusplus
extern "C" {
#endif

int PauseWatchAvailable(void);
/* Until End, every pause is logged as "pause <n> ms" into the exchange
 * and returns at once. */
void PauseWatchBegin(struct DriverExchange *exchange);
void PauseWatchEnd(void);

#ifdef __cplusplus
}
#endif

#endif /* POWERMETER_TESTS_PAUSE_WATCH_H */
