/* Ctrl-C, SIGTERM and SIGHUP (a closed terminal or SSH session) end a run
 * between two readings instead of killing the program, so that the run
 * still writes its summary and chart; a second one ends it at once. */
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
 * second one runs the restore action (see InterruptOnExit) and ends the
 * program at once. */
void InterruptCatch();

/* True once one came. */
bool InterruptRequested();

/* Which one came first (InterruptHangUp, ...); 0 while none did. */
int InterruptSignal();

/* "SIGHUP", "SIGINT", "SIGTERM" for those numbers. */
const char *InterruptSignalName(int signal);

/* Sleeps until `until` in short steps, calling tick (may be empty) after
 * each; false if a signal came first. */
bool InterruptWaitUntil(std::chrono::steady_clock::time_point until, const std::function<void()> &tick = {});

/* What a second signal runs before the program ends, to leave the terminal
 * as it was; nullptr for nothing. It runs in a signal handler (on Windows
 * on the console's own thread), so it may only call what is safe there. */
void InterruptOnExit(void (*restore)());

/* ---- For tests --------------------------------------------------------------
 * What the handler does for one signal, with `quit` in place of ending the
 * program; and a fresh start. */
void InterruptDeliverForTest(void (*quit)(int status), int signal = InterruptCtrlC);
void InterruptResetForTest();

#endif /* POWERMETER_HOST_INTERRUPT_H */
