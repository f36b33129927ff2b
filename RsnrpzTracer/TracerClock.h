/* The times and the thread a record names. */
#ifndef POWERMETER_TRACER_TRACER_CLOCK_H
#define POWERMETER_TRACER_TRACER_CLOCK_H

#include <stddef.h>
#include <stdint.h>

/* "2026-12-11T16:21:47.123456Z" and its terminator. */
enum { TracerUtcTextSize = 28 };

/* Monotonic microseconds since the tracer first asked. */
int64_t TracerClockMicroseconds(void);

/* Wall-clock microseconds since 1970-01-01T00:00:00Z. */
int64_t TracerClockUtcMicroseconds(void);

/* That instant as ISO 8601 UTC with microseconds, into text. */
void TracerClockUtcText(int64_t utcMicroseconds, char (&text)[TracerUtcTextSize]);

/* The operating system's id of the calling thread. */
uint64_t TracerClockThreadId(void);

/* The process's id: several processes may trace into one file. */
uint64_t TracerClockProcessId(void);

#endif /* POWERMETER_TRACER_TRACER_CLOCK_H */
