/* Ctrl-C ends a run between two readings instead of killing the program,
 * so that the run still writes its summary; a second Ctrl-C ends it at
 * once. */
#ifndef POWERMETER_HOST_INTERRUPT_H
#define POWERMETER_HOST_INTERRUPT_H

#include <chrono>

/* From now on the first Ctrl-C (SIGINT, SIGTERM; the console's Ctrl-C on
 * Windows) raises the flag and says at once on stderr that the run stops
 * after the reading in progress. A second one runs the restore action (see
 * InterruptOnExit) and ends the program at once. */
void InterruptCatch();

/* True once Ctrl-C was pressed. */
bool InterruptRequested();

/* Sleeps until `until` in short steps; false if Ctrl-C came first. */
bool InterruptWaitUntil(std::chrono::steady_clock::time_point until);

/* What a second Ctrl-C runs before the program ends, to leave the terminal
 * as it was; nullptr for nothing. It runs in a signal handler (on Windows
 * on the console's own thread), so it may only call what is safe there. */
void InterruptOnExit(void (*restore)());

/* ---- For tests --------------------------------------------------------------
 * What the handler does for one Ctrl-C, with `quit` in place of ending the
 * program; and a fresh start. */
void InterruptDeliverForTest(void (*quit)(int status));
void InterruptResetForTest();

#endif /* POWERMETER_HOST_INTERRUPT_H */
