/* What Interrupt.cpp needs of the platform (Interrupt_posix.cpp,
 * Interrupt_windows.cpp), and what the platform's handler calls back. */
#ifndef POWERMETER_HOST_INTERRUPT_PLATFORM_H
#define POWERMETER_HOST_INTERRUPT_PLATFORM_H

/* One signal, by its conventional number (Interrupt.h): the first raises
 * the flag and says so, a second restores the terminal and calls quit. */
void InterruptHandle(int signal, void (*quit)(int signal));

/* Writes text to stderr; safe in a signal handler. */
void InterruptPlatformSay(const char *text);

#endif /* POWERMETER_HOST_INTERRUPT_PLATFORM_H */
