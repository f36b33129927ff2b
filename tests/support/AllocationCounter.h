/* Counts the heap allocations this process makes while counting is on, so
 * that a test can hold the plug-in to allocating nothing.
 *
 * With glibc, the program that links this replaces malloc and its kin and
 * passes each call on to glibc; a program that loads the plug-in as a
 * shared library must export them (ENABLE_EXPORTS), so that the plug-in's
 * calls land here too. Sanitizer builds, whose runtime owns malloc, count
 * through the sanitizer's allocation hook instead. Elsewhere nothing is
 * counted and AllocationCounterAvailable() says so. */
#ifndef POWERMETER_TESTS_ALLOCATION_COUNTER_H
#define POWERMETER_TESTS_ALLOCATION_COUNTER_H

bool AllocationCounterAvailable();

void AllocationCounterStart();

/* Stops counting; the allocations since AllocationCounterStart(). */
long AllocationCounterStop();

#endif /* POWERMETER_TESTS_ALLOCATION_COUNTER_H */
