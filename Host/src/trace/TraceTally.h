/* The running sums of a trace, record by record, per process where the
 * records name theirs. */
#ifndef POWERMETER_HOST_TRACE_TALLY_H
#define POWERMETER_HOST_TRACE_TALLY_H

#include "readings/BoundedSummary.h"
#include "trace/TraceLog.h"
#include "trace/TraceRecord.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class TraceTally {
public:
    TraceTally();

    long calls() const { return calls_; }
    void add(const TraceCall &call);
    void finish(TraceSummary &summary);

private:
    /* A reading under way on one thread and session. */
    struct Reading {
        double startUs = 0.0;
        long polls = 0;
        int failedPollsInRow = 0;
        bool complete = false;
    };

    /* What is followed apart for each process: its seq numbers and the
     * readings under way. */
    struct Process {
        long calls = 0;
        int runs = 0;
        int run = 0; /* the trace's number of the run under way */
        long long highestSeq = 0;
        std::map<long long, long long> missing; /* from -> to, in this run */
        long long lost = 0;
        std::map<std::pair<long long, long long>, Reading> open; /* (thread, session) */
        long readings = 0;
        long firstRunReadings = 0;
        long fetched = 0;
        long unreplayable = 0;
        long firstUnreplayableLine = 0;
        std::string firstUnreplayableWhy;
    };

    struct Operation {
        long calls = 0;
        long errors = 0;
        long warnings = 0;
        BoundedSummary durations;
    };

    struct Note {
        long count = 0;
        long firstLine = 0;
    };

    void sequence(long long processId, Process &process, long long seq);
    bool fillGap(Process &process, long long seq);
    void endRun(long long processId, Process &process);
    void gap(long long processId, Process &process, long long from, long long to);
    void status(const TraceCall &call);
    void slow(const TraceCall &call);
    void reading(const TraceCall &call, Process &process);
    void endWithoutFetch(const Reading &reading, Process &process);
    void countReading(Process &process);
    /* finish()'s parts: each process's and thread's calls; the statuses
     * and notes in the order a reader wants them; what replay would play. */
    void finishCallers(TraceSummary &summary) const;
    void finishStatuses(TraceSummary &summary);
    void finishReplay(TraceSummary &summary) const;

    long calls_ = 0;
    long long firstProcess_ = 0; /* of the first record */
    std::string firstTime_;
    std::string lastTime_;
    int runs_ = 0;
    std::map<long long, Process> processes_;
    std::vector<TraceGap> gaps_;
    long long gapCount_ = 0;
    long long lost_ = 0;
    std::map<long long, long> threads_;
    std::vector<Operation> operations_;
    std::map<long long, TraceStatusSummary> statuses_;
    std::map<long long, std::string> texts_; /* the first text for each status */
    std::map<std::string, Note> notes_;
    TraceReadingSummary readings_;
    BoundedSummary polls_;
    BoundedSummary readingDurations_;
    long opens_ = 0;
    long opensFailed_ = 0;
    std::vector<TraceSlowCall> slowest_;
};

#endif /* POWERMETER_HOST_TRACE_TALLY_H */
