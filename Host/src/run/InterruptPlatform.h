/* What Interrupt.cpp needs of the platform (Interrupt_posix.cpp,
 * Interrupt_windows.cpp), and what the platform's handler calls back. */
#ifndef POWERMETER_HOST_INTERRUPT_PLATFORM_H
#define POWERMETER_HOST_INTERRUPT_PLATFORM_H

#include <chrono>

/* One signal, by its conventional number (Interrupt.h), at now: the first
 * raises the flag and says so; a Ctrl-C once the grace time has passed
 * runs the restore action and calls quit. */
void InterruptHandle(int signal, void (*quit)(int signal), std::chrono::steady_clock::time_point now);

/* Ends the program by signal, with the signal's default action; returns
 * where there is none. */
void InterruptPlatformEnd(int signal);

/* Writes text to stderr; safe in a signal handler. */
void InterruptPlatformSay(const char *text);

#endif /* POWERMETER_HOST_INTERRUPT_PLATFORM_H */
