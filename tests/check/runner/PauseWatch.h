/*
 * PauseWatch.h - the pauses the plug-in asks the operating system for,
 * logged while an entry point runs. With glibc the executable defines
 * nanosleep (PauseWatch.c); on Windows the plug-in's import of Sleep is
 * pointed at the watch (PauseWatchWindows.c). Elsewhere
 * PauseWatchAvailable() says no and the runner prints a note.
 */
#ifndef POWERMETER_TESTS_PAUSE_WATCH_H
#define POWERMETER_TESTS_PAUSE_WATCH_H

#include "DriverExchange.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Whether pauses are watched; call it once the plug-in is loaded. */
int PauseWatchAvailable(void);
/* Until End, every pause is logged as "pause <n> ms" into the exchange
 * and returns at once. */
void PauseWatchBegin(struct DriverExchange *exchange);
void PauseWatchEnd(void);

#ifdef __cplusplus
}
#endif

#endif /* POWERMETER_TESTS_PAUSE_WATCH_H */
