/* A trace's summary as people and programs read it.
 *
 * The JSON form (TraceSummaryJson) is one object on one line:
 *   file          the trace's name, as given
 *   calls         records summed up
 *   first_time, last_time
 *                 earliest and latest "time" (strings), null without any
 *   span_s        seconds between them, null when a time cannot be read
 *   runs          runs of the processes in the file: seq starting again in
 *                 a process makes a new one
 *   lost          records missing from the seq numbers
 *   gaps          [{"run","pid","from","to"}]: the missing seq numbers (the
 *                 first 1000; pid null when not recorded)
 *   gap_count     all the gaps
 *   processes     [{"pid","calls","runs","lost","readings","fetched"}]: each
 *                 process's share, pid null for records without one
 *   cut_line      a last line cut off in the middle of a record (ignored),
 *                 or null
 *   threads       [{"thread","calls"}], thread null when not recorded
 *   operations    the eleven operations, in the driver list's order:
 *                 [{"op","calls","errors","warnings","median_us","max_us"}]
 *                 (errors: status < 0, warnings: status > 0; the durations
 *                 are null without any)
 *   statuses      every status other than 0: errors first, then the most
 *                 frequent, then the earliest:
 *                 [{"status","hex","calls","first_line","ops":{op: calls},
 *                 "text"}]: hex is the 32-bit pattern ("0xBFFF0011"), text
 *                 what rsnrpz_error_message said of it, or null
 *   notes         the tracer's own notes: [{"note","count","first_line"}]
 *   readings      {"count","fetched","fetch_failed","without_fetch",
 *                 "start_failed","polls_failed","timed_out","unfinished",
 *                 "polls_median","polls_max","duration_median_us",
 *                 "duration_max_us"}; polls and durations are of the
 *                 readings with a fetch (null without any), a duration from
 *                 the start of the initiate to the end of the fetch
 *   opens         {"count","failed"}: rsnrpz_init calls
 *   slowest       the five slowest calls, slowest first (ties: the earlier):
 *                 [{"line","seq","op","duration_us","thread","status"}]
 *   replay        what the simulated sensor replays of the trace, the first
 *                 process's first run: {"replayable","pid","readings",
 *                 "runs","unreplayable","first_unreplayable_line","why"};
 *                 pid null without one, the last two null when replayable
 */
#ifndef POWERMETER_HOST_TRACE_FORMAT_H
#define POWERMETER_HOST_TRACE_FORMAT_H

#include "trace/TraceLog.h"

#include <string>

/* The summary for people, and as one JSON object; both end in a newline. */
std::string TraceSummaryText(const TraceSummary &summary);
std::string TraceSummaryJson(const TraceSummary &summary);

/* "0xBFFF0011": a status's 32-bit pattern; empty beyond 32 bits. */
std::string TraceStatusHex(long long status);

#endif /* POWERMETER_HOST_TRACE_FORMAT_H */
