/* One record of a driver trace, checked and taken apart as far as the
 * summary needs it. */
#ifndef POWERMETER_HOST_TRACE_RECORD_H
#define POWERMETER_HOST_TRACE_RECORD_H

#include <rapidjson/document.h>

#include <limits>
#include <string>

/* The eleven driver operations, in the driver list's order. */
constexpr int TraceOperationCount = 11;
const char *TraceOperationName(int operation);

extern const int TraceInit;
extern const int TraceErrorMessage;
extern const int TraceInitiate;
extern const int TracePoll;
extern const int TraceFetch;

/* Stands for a process, thread or session the record does not name. */
constexpr long long TraceUnknown = std::numeric_limits<long long>::min();

struct TraceCall {
    long line = 0;
    long long seq = 0;
    int operation = 0;
    long long status = 0;
    long long process = TraceUnknown;
    long long thread = TraceUnknown;
    double startUs = std::numeric_limits<double>::quiet_NaN();
    double durationUs = std::numeric_limits<double>::quiet_NaN();
    const rapidjson::Value *time = nullptr;
    const rapidjson::Value *in = nullptr;
    const rapidjson::Value *out = nullptr;
    const rapidjson::Value *note = nullptr;
    /* Why the replay could not answer this call from it (an input missing,
     * an output it cannot give back), or empty. */
    std::string unreplayable;
};

/* Checks a record and takes what the summary needs; on failure says why
 * ("no \"op\""). call points into record. */
bool TraceCallRead(const rapidjson::Value &record, TraceCall &call, std::string &why);

/* A member of "in" or "out" as a whole number; TraceUnknown when the
 * driver did not fill it. */
long long TraceMemberWhole(const rapidjson::Value *object, const char *name);

/* "2026-12-11T16:21:47.123456Z" as seconds since 1970, or NaN. */
double TraceTimeSeconds(const std::string &time);

#endif /* POWERMETER_HOST_TRACE_RECORD_H */
