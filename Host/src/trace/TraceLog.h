/* Reads a driver trace (JSON Lines, one record per driver call, as the
 * tracing driver library writes it) and sums it up for a person: what was
 * called, what failed and with which text, how the readings went, and
 * whether records are missing. The file is read line by line and summed
 * as it goes, in memory that does not grow with the trace: durations are
 * summed up on a logarithmic scale (medians within 0.4% beyond the first
 * 2048 calls of an operation). Several processes may write one trace:
 * records with "pid" are followed per process. */
#ifndef POWERMETER_HOST_TRACE_LOG_H
#define POWERMETER_HOST_TRACE_LOG_H

#include <cstddef>
#include <string>
#include <vector>

/* The eleven driver operations, in the driver list's order. */
const std::vector<std::string> &TraceOperationNames();

/* Gaps in the seq numbers listed one by one; beyond, only counted. */
constexpr std::size_t TraceGapsKept = 1000;

struct TraceOperationSummary {
    long calls = 0;
    long errors = 0;   /* status < 0 */
    long warnings = 0; /* status > 0 */
    double medianUs = 0.0;  /* NaN without a duration */
    double maximumUs = 0.0; /* NaN without a duration */
};

struct TraceStatusSummary {
    long long status = 0;
    long calls = 0;
    long firstLine = 0;
    std::vector<long> callsPerOperation; /* as TraceOperationNames() */
    bool hasText = false;
    std::string text; /* what rsnrpz_error_message said of it */
};

struct TraceNoteSummary {
    std::string note;
    long count = 0;
    long firstLine = 0;
};

struct TraceGap {
    int run = 0;
    bool processKnown = false;
    long long process = 0;
    long long from = 0;
    long long to = 0;
};

/* One process's share of the trace: records with its "pid", or, in a
 * trace without pids, all of them. */
struct TraceProcessSummary {
    bool known = true; /* false: records without "pid" */
    long long process = 0;
    long calls = 0;
    int runs = 0;
    long long lost = 0;
    long readings = 0;
    long fetched = 0;
};

struct TraceThreadSummary {
    bool known = true; /* false: records without "thread" */
    long long thread = 0;
    long calls = 0;
};

struct TraceSlowCall {
    long line = 0;
    long long seq = 0;
    int operation = 0;
    double durationUs = 0.0;
    bool threadKnown = true;
    long long thread = 0;
    long long status = 0;
};

/* Readings are followed per thread and session, from rsnrpz_chan_initiate
 * to rsnrpz_meass_fetchBufferMeasurement. One without a fetch is put down
 * to how it went: its start failed, its last three polls failed, it polled
 * 200 times without completion (timed out), or none of these (unfinished:
 * the trace or its records ended before it did). */
struct TraceReadingSummary {
    long count = 0;
    long fetched = 0;
    long fetchFailed = 0; /* fetched, but the fetch returned an error */
    long startFailed = 0;
    long pollsFailed = 0;
    long timedOut = 0;
    long unfinished = 0;
    double pollsMedian = 0.0;        /* readings with a fetch; NaN without */
    double pollsMaximum = 0.0;
    double durationMedianUs = 0.0;
    double durationMaximumUs = 0.0;

    long withoutFetch() const { return count - fetched; }
};

/* Whether the simulated sensor can replay the trace (RSNRPZ_SIM_REPLAY):
 * it follows one process, the first in the file unless
 * RSNRPZ_SIM_REPLAY_PID names another, through its first run. */
struct TraceReplaySummary {
    bool replayable = false; /* the first process's records all answer a call */
    bool processKnown = true; /* false: records without "pid" */
    long long process = 0;    /* the first process */
    long readings = 0;        /* the readings of its first run */
    int runs = 0;             /* its runs; the replay follows the first */
    long unreplayable = 0;    /* its records that cannot answer a call */
    long firstUnreplayableLine = 0;
    std::string firstUnreplayableWhy;
};

struct TraceSummary {
    std::string file;
    long calls = 0;
    std::string firstTime; /* empty without any */
    std::string lastTime;
    double spanSeconds = 0.0; /* NaN when a time cannot be read */
    int runs = 0;
    long long lost = 0;
    std::vector<TraceGap> gaps; /* the first TraceGapsKept */
    long long gapCount = 0;
    std::vector<TraceProcessSummary> processes;
    long cutLine = 0; /* the first line cut short; 0: none */
    std::vector<long> cutLines; /* the first TraceGapsKept */
    long cutCount = 0;
    std::vector<TraceThreadSummary> threads;
    std::vector<TraceOperationSummary> operations; /* as TraceOperationNames() */
    std::vector<TraceStatusSummary> statuses;
    std::vector<TraceNoteSummary> notes;
    TraceReadingSummary readings;
    long opens = 0;
    long opensFailed = 0;
    std::vector<TraceSlowCall> slowest;
    TraceReplaySummary replay;
};

/* Reads the trace in the file at path (UTF-8; "-" for standard input).
 * A line over 1 MiB, or holding a NUL byte, ends the reading. On failure returns false
 * and sets error to a whole sentence naming the file: "cannot read ...",
 * "... is empty", "... holds no trace records", or the first line that is
 * no trace record ("run.csv line 1 is not a trace record: no \"op\""). */
bool TraceLogRead(const std::string &path, TraceSummary &summary, std::string &error);

/* The same for a trace already in memory; name stands for the file. */
bool TraceLogParse(const std::string &name, const std::string &text, TraceSummary &summary, std::string &error);

#endif /* POWERMETER_HOST_TRACE_LOG_H */
