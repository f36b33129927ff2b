/* The trace file named by RSNRPZ_TRACE_FILE: opened at the first call of
 * any operation and kept open for the process. One record at a time is
 * formatted, into the one buffer, and written under one lock, so records
 * of two threads never interleave; each goes to the file in one write as
 * its call returns, so a crash loses nothing already traced. */
#ifndef POWERMETER_TRACER_TRACER_TRACE_H
#define POWERMETER_TRACER_TRACER_TRACE_H

#include "TracerJson.h"

#include <mutex>
#include <stdint.h>

class TracerTrace {
public:
    /* Holds the lock while there is a trace to write. */
    TracerTrace();
    ~TracerTrace() = default;
    TracerTrace(const TracerTrace &) = delete;
    TracerTrace &operator=(const TracerTrace &) = delete;

    /* The record to fill, or nullptr when nothing is traced. */
    TracerJson *record() { return lock_.owns_lock() ? &json_ : nullptr; }

    /* 1, 2, ... in the order the records reach the file. */
    uint64_t nextSequence();

    /* Appends the record and its line end to the file. A file that cannot
     * be written is reported once, on stderr, and tracing stops. */
    void write();

private:
    std::unique_lock<std::mutex> lock_;
    TracerJson json_;
};

#endif /* POWERMETER_TRACER_TRACER_TRACE_H */
