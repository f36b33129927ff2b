/*
 * Accumulates a summary of a driver trace one TraceCall at a time and hands it over in finish. add
 * updates per-process state (seq runs and gaps, readings under way), per-thread call counts,
 * per-operation counts and durations, statuses, notes, error texts and the slowest calls. finish
 * closes whatever each process's current run left open, then copies everything into TraceSummary
 * in the order a reader wants. Every call must pass through add before finish, and finish appends
 * to the summary's vectors instead of replacing them. Open gaps and distinct notes are capped, so
 * odd traces cannot grow them without bound.
 */
#include "trace/TraceTally.h"

#include "formats/JsonLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

/* The plug-in gives a reading up after this many failed polls in a row,
 * and after this many polls without completion. */
constexpr int TraceFailedPollsLimit = 3;
constexpr long TracePollLimit = 200;

// Only this many slowest calls are kept, longest first.
constexpr std::size_t TraceSlowestShown = 5;

/* Bounds on what grows with odd traces: gaps in one process's seq numbers
 * still open to a late record (the oldest is closed as lost beyond), and
 * different note texts (later ones counted under one entry). */
constexpr std::size_t TraceOpenGapsKept = 4096;
constexpr std::size_t TraceNotesKept = 100;
// Every note text beyond the first TraceNotesKept distinct ones is counted under this key.
const char *const TraceOtherNotes = "(other notes)";

const double TraceNaN = std::numeric_limits<double>::quiet_NaN();

// Copies with the stored length, so a string with embedded NUL bytes is kept whole.
std::string TraceString(const rapidjson::Value &value)
{
    return std::string(value.GetString(), value.GetStringLength());
}

} // namespace

// Holds one Operation slot per driver operation, indexed by TraceCall::operation.
TraceTally::TraceTally() : operations_(static_cast<std::size_t>(TraceOperationCount)) {}

void TraceTally::add(const TraceCall &call)
{
    // The first call's process, even TraceUnknown, is the one finishReplay reports on.
    if (calls_++ == 0)
        firstProcess_ = call.process;
    // operator[] creates the process entry on its first call. TraceUnknown is a key like any other
    // and gathers all calls without a pid.
    Process &process = processes_[call.process];
    ++process.calls;
    // Only the first unreplayable call's line and reason are kept; later ones only raise the
    // count.
    if (!call.unreplayable.empty() && process.unreplayable++ == 0) {
        process.firstUnreplayableLine = call.line;
        process.firstUnreplayableWhy = call.unreplayable;
    }
    sequence(call.process, process, call.seq);
    // threads_ counts by thread id alone, across all processes.
    ++threads_[call.thread];
    if (call.time != nullptr) {
        const char *time = call.time->GetString();
        // strcmp orders the time texts, which matches time order when all of them share one
        // fixed-width UTC form like the header's example.
        if (firstTime_.empty() || std::strcmp(time, firstTime_.c_str()) < 0)
            firstTime_.assign(time, call.time->GetStringLength());
        if (lastTime_.empty() || std::strcmp(time, lastTime_.c_str()) > 0)
            lastTime_.assign(time, call.time->GetStringLength());
    }
    Operation &operation = operations_[static_cast<std::size_t>(call.operation)];
    ++operation.calls;
    // Calls without a duration are left out of both the operation's durations and the slowest
    // list.
    if (!std::isnan(call.durationUs)) {
        operation.durations.add(call.durationUs);
        slow(call);
    }
    if (call.status != 0)
        status(call);
    if (call.note != nullptr) {
        std::string text = TraceString(*call.note);
        auto found = notes_.find(text);
        // An unseen text gets its own entry only while fewer than TraceNotesKept entries exist.
        // After that, emplace finds or creates the shared "(other notes)" entry, whose first line
        // is that of the first call counted under it.
        if (found == notes_.end())
            found = notes_.emplace(notes_.size() < TraceNotesKept ? text : TraceOtherNotes, Note()).first;
        if (found->second.count++ == 0)
            found->second.firstLine = call.line;
    }
    // The first error-message call with a whole status_code in "in" and a string message in "out"
    // gives the text for that code; later ones for the same code are ignored. The message is read
    // again through JsonMember so its full length is copied.
    if (call.operation == TraceErrorMessage) {
        long long code = TraceMemberWhole(call.in, "status_code");
        const char *message = call.out != nullptr ? JsonText(*call.out, "message") : nullptr;
        if (code != TraceUnknown && message != nullptr && texts_.find(code) == texts_.end())
            texts_.emplace(code, TraceString(*JsonMember(*call.out, "message")));
    }
    if (call.operation == TraceInit) {
        ++opens_;
        // Only a negative status counts as a failed open; a positive one is a warning.
        if (call.status < 0)
            ++opensFailed_;
    }
    // Runs after sequence, so if this call starts a new run, the old run's open readings are
    // already closed before this call is matched.
    reading(call, process);
}

/* Seq numbers run 1, 2, ... in each process, but threads may write them
 * out of order: a number below the highest one seen either fills a gap
 * or, seen before, starts the process's next run (a trace without pids
 * holds its processes one after another). */
void TraceTally::sequence(long long processId, Process &process, long long seq)
{
    // A new run begins on the process's first call, or when seq is not above the highest and fills
    // no gap. For example, seqs 1, 2, 5 leave the gap 3..4. A later 3 fills part of it and leaves
    // 4..4. A later 1 then starts run two and closes 4 as one lost record.
    if (process.runs == 0 || (seq <= process.highestSeq && !fillGap(process, seq))) {
        endRun(processId, process);
        ++process.runs;
        process.run = ++runs_;
        process.highestSeq = 0;
    }
    // When seq jumps, the skipped numbers stay open: after a highest of 2, seq 5 records 3..4.
    if (seq > process.highestSeq) {
        if (seq > process.highestSeq + 1) {
            process.missing.emplace(process.highestSeq + 1, seq - 1);
            // Beyond TraceOpenGapsKept open gaps, the one starting lowest is closed as lost. A
            // late record inside it then fills no gap and starts a new run.
            if (process.missing.size() > TraceOpenGapsKept) {
                auto oldest = process.missing.begin();
                gap(processId, process, oldest->first, oldest->second);
                process.missing.erase(oldest);
            }
        }
        process.highestSeq = seq;
    }
}

// missing maps each gap's start to its end without overlaps, so upper_bound followed by one step
// back finds the only gap that could hold seq. Filling splits that gap: taking 5 from 3..7 leaves
// 3..4 and 6..7, and taking 3 from 3..3 leaves nothing.
bool TraceTally::fillGap(Process &process, long long seq)
{
    auto found = process.missing.upper_bound(seq);
    if (found == process.missing.begin())
        return false;
    --found;
    if (seq > found->second)
        return false;
    long long from = found->first;
    long long to = found->second;
    process.missing.erase(found);
    if (from < seq)
        process.missing.emplace(from, seq - 1);
    if (seq < to)
        process.missing.emplace(seq + 1, to);
    return true;
}

void TraceTally::gap(long long processId, Process &process, long long from, long long to)
{
    ++gapCount_;
    // Every gap adds to gapCount_ and to the lost counts, but only the first TraceGapsKept are
    // listed. A gap 3..4 adds 2 lost.
    if (gaps_.size() < TraceGapsKept) {
        TraceGap entry;
        entry.run = process.run;
        entry.processKnown = processId != TraceUnknown;
        entry.process = entry.processKnown ? processId : 0;
        entry.from = from;
        entry.to = to;
        gaps_.push_back(entry);
    }
    process.lost += to - from + 1;
    lost_ += to - from + 1;
}

/* What one run of a process left open ends with it. */
void TraceTally::endRun(long long processId, Process &process)
{
    // Gaps still open when a run ends are final, so their records count as lost. Readings still
    // open end without a fetch.
    for (const auto &missing : process.missing)
        gap(processId, process, missing.first, missing.second);
    process.missing.clear();
    for (const auto &open : process.open)
        endWithoutFetch(open.second, process);
    process.open.clear();
}

void TraceTally::status(const TraceCall &call)
{
    // The first occurrence of a status sets firstLine and sizes the per-operation counts. Only
    // nonzero statuses reach here, and their sign splits them into errors and warnings.
    auto found = statuses_.find(call.status);
    if (found == statuses_.end()) {
        TraceStatusSummary entry;
        entry.status = call.status;
        entry.firstLine = call.line;
        entry.callsPerOperation.assign(static_cast<std::size_t>(TraceOperationCount), 0);
        found = statuses_.emplace(call.status, entry).first;
    }
    ++found->second.calls;
    ++found->second.callsPerOperation[static_cast<std::size_t>(call.operation)];
    Operation &operation = operations_[static_cast<std::size_t>(call.operation)];
    if (call.status < 0)
        ++operation.errors;
    else
        ++operation.warnings;
}

void TraceTally::slow(const TraceCall &call)
{
    // When the list is full and this call is not strictly slower than the last entry, nothing
    // changes, so an equal duration never displaces an earlier call.
    if (slowest_.size() == TraceSlowestShown && call.durationUs <= slowest_.back().durationUs)
        return;
    TraceSlowCall entry;
    entry.line = call.line;
    entry.seq = call.seq;
    entry.operation = call.operation;
    entry.durationUs = call.durationUs;
    entry.threadKnown = call.thread != TraceUnknown;
    entry.thread = entry.threadKnown ? call.thread : 0;
    entry.status = call.status;
    // Ties keep the earlier call first.
    auto at = std::upper_bound(slowest_.begin(), slowest_.end(), entry,
                               [](const TraceSlowCall &a, const TraceSlowCall &b) { return a.durationUs > b.durationUs; });
    // With the > ordering, upper_bound lands after equal durations. For example, [90, 50, 50, 20,
    // 10] plus 50 becomes [90, 50, 50, 50, 20] once 10 is dropped.
    slowest_.insert(at, entry);
    if (slowest_.size() > TraceSlowestShown)
        slowest_.pop_back();
}

/* Readings are followed per process, thread and session, from
 * rsnrpz_chan_initiate to rsnrpz_meass_fetchBufferMeasurement. */
void TraceTally::reading(const TraceCall &call, Process &process)
{
    if (call.operation != TraceInitiate && call.operation != TracePoll && call.operation != TraceFetch)
        return;
    // The session comes from "in". Calls without one share the TraceUnknown session on their
    // thread.
    std::pair<long long, long long> key(call.thread, TraceMemberWhole(call.in, "session"));
    auto open = process.open.find(key);
    if (call.operation == TraceInitiate) {
        // A second initiate on the same thread and session ends the earlier reading without a
        // fetch.
        if (open != process.open.end()) {
            endWithoutFetch(open->second, process);
            process.open.erase(open);
        }
        // A failed initiate counts as a reading at once and opens nothing, so later polls and
        // fetches on that key are ignored.
        if (call.status < 0) {
            ++readings_.count;
            countReading(process);
            ++readings_.startFailed;
            return;
        }
        Reading started;
        started.startUs = call.startUs;
        process.open.emplace(key, started);
        return;
    }
    // Polls and fetches of a reading whose start is not in the trace tell
    // nothing about it.
    if (open == process.open.end())
        return;
    Reading &under = open->second;
    if (call.operation == TracePoll) {
        ++under.polls;
        // Any non-negative status resets the count, so only consecutive failures move toward the
        // limit.
        under.failedPollsInRow = call.status < 0 ? under.failedPollsInRow + 1 : 0;
        const rapidjson::Value *complete = call.out != nullptr ? JsonMember(*call.out, "complete") : nullptr;
        // Only a successful poll whose "complete" is a nonzero number or true sets completion, and
        // once set it stays.
        if (call.status >= 0 && complete != nullptr &&
            ((complete->IsNumber() && complete->GetDouble() != 0.0) || (complete->IsBool() && complete->GetBool())))
            under.complete = true;
        return;
    }
    // A fetch ends the reading even when it fails. A failed fetch counts both as fetched and as
    // fetchFailed.
    ++readings_.count;
    ++readings_.fetched;
    countReading(process);
    ++process.fetched;
    if (call.status < 0)
        ++readings_.fetchFailed;
    polls_.add(static_cast<double>(under.polls));
    // A reading's time runs from the initiate's start to the fetch's end. A missing start or
    // duration gives NaN and no sample. For example, a start at 1000 and a fetch starting at 5000
    // that lasts 300 give 4300 us.
    double end = call.startUs + call.durationUs;
    if (!std::isnan(under.startUs) && !std::isnan(end))
        readingDurations_.add(end - under.startUs);
    process.open.erase(open);
}

/* A reading without a fetch is put down to how it went: its start failed,
 * its last three polls failed, it polled 200 times without completion, or
 * none of these (the trace or its records ended before it did). */
void TraceTally::endWithoutFetch(const Reading &reading, Process &process)
{
    // Failed polls are checked first, so three failures in a row count as pollsFailed even past
    // 200 polls. For example, 250 incomplete polls whose last one alone failed count as timedOut.
    ++readings_.count;
    countReading(process);
    if (reading.failedPollsInRow >= TraceFailedPollsLimit)
        ++readings_.pollsFailed;
    else if (!reading.complete && reading.polls >= TracePollLimit)
        ++readings_.timedOut;
    else
        ++readings_.unfinished;
}

void TraceTally::countReading(Process &process)
{
    ++process.readings;
    // Only readings ended during the process's first run count toward the replay.
    if (process.runs == 1)
        ++process.firstRunReadings;
}

void TraceTally::finish(TraceSummary &summary)
{
    // Closing each process's current run first turns its open gaps into lost records and its open
    // readings into unfetched ones, before anything is copied.
    for (auto &process : processes_)
        endRun(process.first, process.second);
    summary.calls = calls_;
    summary.firstTime = firstTime_;
    summary.lastTime = lastTime_;
    // NaN when no call had a time, and also when either end fails to parse.
    summary.spanSeconds = firstTime_.empty() ? TraceNaN : TraceTimeSeconds(lastTime_) - TraceTimeSeconds(firstTime_);
    summary.runs = runs_;
    summary.lost = lost_;
    summary.gaps = gaps_;
    summary.gapCount = gapCount_;
    // Gaps in the order of the runs, as a reader looks them up.
    std::stable_sort(summary.gaps.begin(), summary.gaps.end(),
                     [](const TraceGap &a, const TraceGap &b) { return a.run < b.run; });
    finishCallers(summary);
    // Operations are copied in index order, so summary.operations[i] belongs to operation i.
    for (const Operation &operation : operations_) {
        TraceOperationSummary entry;
        entry.calls = operation.calls;
        entry.errors = operation.errors;
        entry.warnings = operation.warnings;
        entry.medianUs = operation.durations.median();
        entry.maximumUs = operation.durations.maximum();
        summary.operations.push_back(entry);
    }
    finishStatuses(summary);
    readings_.pollsMedian = polls_.median();
    readings_.pollsMaximum = polls_.maximum();
    readings_.durationMedianUs = readingDurations_.median();
    readings_.durationMaximumUs = readingDurations_.maximum();
    summary.readings = readings_;
    summary.opens = opens_;
    summary.opensFailed = opensFailed_;
    summary.slowest = slowest_;
    finishReplay(summary);
}

void TraceTally::finishCallers(TraceSummary &summary) const
{
    // Processes and threads come out of the maps in ascending id order, so an unknown one comes
    // first, since TraceUnknown is the smallest long long.
    for (const auto &process : processes_) {
        TraceProcessSummary entry;
        entry.known = process.first != TraceUnknown;
        entry.process = entry.known ? process.first : 0;
        entry.calls = process.second.calls;
        entry.runs = process.second.runs;
        entry.lost = process.second.lost;
        entry.readings = process.second.readings;
        entry.fetched = process.second.fetched;
        summary.processes.push_back(entry);
    }
    for (const auto &thread : threads_) {
        TraceThreadSummary entry;
        entry.known = thread.first != TraceUnknown;
        entry.thread = entry.known ? thread.first : 0;
        entry.calls = thread.second;
        summary.threads.push_back(entry);
    }
}

void TraceTally::finishStatuses(TraceSummary &summary)
{
    for (auto &status : statuses_) {
        auto text = texts_.find(status.first);
        // A status gets a text only when an error-message call in the trace gave one for its code.
        status.second.hasText = text != texts_.end();
        if (status.second.hasText)
            status.second.text = text->second;
        summary.statuses.push_back(status.second);
    }
    // Errors before warnings, the most frequent first.
    std::sort(summary.statuses.begin(), summary.statuses.end(),
              [](const TraceStatusSummary &a, const TraceStatusSummary &b) {
                  // Status 0 never reaches this list, so the sign alone separates errors from
                  // warnings. Equal counts fall back to the earlier first line.
                  bool aWarning = a.status > 0;
                  bool bWarning = b.status > 0;
                  if (aWarning != bWarning)
                      return bWarning;
                  return a.calls != b.calls ? a.calls > b.calls : a.firstLine < b.firstLine;
              });
    // Notes are listed by the line where each first appeared.
    for (const auto &note : notes_)
        summary.notes.push_back({note.first, note.second.count, note.second.firstLine});
    std::sort(summary.notes.begin(), summary.notes.end(),
              [](const TraceNoteSummary &a, const TraceNoteSummary &b) { return a.firstLine < b.firstLine; });
}

void TraceTally::finishReplay(TraceSummary &summary) const
{
    // Replay plays the first process's first run.
    auto first = processes_.find(firstProcess_);
    // When no call was added, processes_ is empty and the replay summary keeps its defaults.
    if (first == processes_.end())
        return;
    TraceReplaySummary &replay = summary.replay;
    replay.processKnown = firstProcess_ != TraceUnknown;
    replay.process = replay.processKnown ? firstProcess_ : 0;
    replay.readings = first->second.firstRunReadings;
    replay.runs = first->second.runs;
    // The unreplayable count and first reason cover every run of the process, while readings count
    // only its first run. The process is replayable only when that count is zero.
    replay.unreplayable = first->second.unreplayable;
    replay.firstUnreplayableLine = first->second.firstUnreplayableLine;
    replay.firstUnreplayableWhy = first->second.firstUnreplayableWhy;
    replay.replayable = replay.unreplayable == 0;
}
