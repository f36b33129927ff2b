/* The trace a test program's calls leave: one file per process (CTest runs
 * each test in a process of its own, two at a time), read back line by
 * line with the host's JSON reader. */
#ifndef POWERMETER_TESTS_TRACE_RECORDS_H
#define POWERMETER_TESTS_TRACE_RECORDS_H

#include "JsonRecord.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct TraceLine {
    std::string text;  /* the line as written, without its line end */
    JsonValue record;
};

/* This process's trace file in the temporary folder; removed at the end
 * of the program. */
std::filesystem::path TraceFileOfThisProcess();

/* The file's size now (0 when there is none): where the records of the
 * calls made from now on begin. */
std::uintmax_t TraceFileSize(const std::filesystem::path &file);

/* The lines from offset on, each parsed; a line that is no JSON object
 * fails the test. */
std::vector<TraceLine> TraceLinesFrom(const std::filesystem::path &file, std::uintmax_t offset);

/* A member of a member ("out", "session"), or nullptr. */
const JsonValue *TraceField(const JsonValue &record, const char *object, const char *name);

/* The names of an object's members, in order. */
std::vector<std::string> TraceMemberNames(const JsonValue &object);

/* What the tracer writes as "thread" for the calling thread. */
std::uint64_t TraceThisThreadId();

#endif /* POWERMETER_TESTS_TRACE_RECORDS_H */
