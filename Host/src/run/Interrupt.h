/* Ctrl-C, SIGTERM and SIGHUP (a closed terminal or SSH session) end a run
 * between two readings instead of killing the program, so that the run
 * still writes its summary and chart. More of them change nothing (timeout
 * and a closing terminal send two at once), except a person's second
 * Ctrl-C once a grace time has passed: that one ends the program at once. */
#ifndef POWERMETER_HOST_INTERRUPT_H
#define POWERMETER_HOST_INTERRUPT_H

#include <chrono>
#include <functional>

/* The conventional numbers, on every platform: the exit code of a run they
 * end is 128 + the number. */
constexpr int InterruptHangUp = 1;   /* SIGHUP; on Windows the console was closed */
constexpr int InterruptCtrlC = 2;    /* SIGINT */
constexpr int InterruptTerminate = 15; /* SIGTERM; on Windows a logoff or shutdown */

/* From now on the first of those signals (on Windows the console's Ctrl-C,
 * Ctrl-Break, close, logoff and shutdown events) raises the flag and says
 * at once on stderr that the run stops after the reading in progress. A
 * Ctrl-C at least InterruptGrace after it runs the restore action (see
 * InterruptOnExit) and ends the program at once; any other is ignored. */
void InterruptCatch();

/* How long after the first signal a Ctrl-C is taken as "quit at once". */
constexpr std::chrono::milliseconds InterruptGrace(1000);

/* As if signal had come (first or not), said nowhere: a terminal that went
 * away is a hang-up even when its SIGHUP is not seen first. */
void InterruptNote(int signal);

/* Ends the program as the first signal would have: the flag's signal with
 * its default action, so that the parent (a shell, a service manager) sees
 * the program ended by it. Returns when there was none, or on a platform
 * without such signals (Windows); the caller then exits with its code. */
void InterruptEndBySignal();

/* True once one came. */
bool InterruptRequested();

/* Which one came first (InterruptHangUp, ...); 0 while none did. */
int InterruptSignal();

/* How many came so far, each counted: a wait may end on the next one. */
int InterruptCount();

/* "SIGHUP", "SIGINT", "SIGTERM" for those numbers. */
const char *InterruptSignalName(int signal);

/* Sleeps until `until` in short steps, calling tick (may be empty) after
 * each; false if a signal came first. */
bool InterruptWaitUntil(std::chrono::steady_clock::time_point until, const std::function<void()> &tick = {});

/* What "quit at once" runs before the program ends, to leave the terminal
 * as it was and no temporary file behind; nullptr for nothing. It runs in
 * a signal handler (on Windows on the console's own thread), so it may
 * only call what is safe there. */
void InterruptOnExit(void (*restore)());

/* ---- For tests --------------------------------------------------------------
 * What the handler does for one signal, with `quit` in place of ending the
 * program, as if `after` had passed since the first; and a fresh start. */
void InterruptDeliverForTest(void (*quit)(int status), int signal = InterruptCtrlC,
                             std::chrono::milliseconds after = InterruptGrace);
void InterruptResetForTest();

#endif /* POWERMETER_HOST_INTERRUPT_H */
