/*
 * Builds the plain-text form of a trace summary. TraceSummaryText writes labelled rows (trace,
 * span, calls, lost, cut short, processes, threads, replay) and then adds blocks, each after a
 * blank line: the operations table, statuses with notes, readings, and the slowest calls. Each
 * block comes from its own helper, and every helper only reads the same TraceSummary. The gap,
 * cut-line, process and thread lists are capped at ten or eight entries, with an "and N more"
 * tail. TraceStatusHex is shared with the JSON form, so both print a status's bit pattern alike.
 */
#include "trace/TraceFormat.h"

#include "formats/JsonText.h"
#include "formats/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

/* ---- Text ------------------------------------------------------------------ */

/* "84 us", "12.345 ms", "1.234 s"; "-" for none. */
std::string TraceMicroseconds(double us)
{
    // NaN marks a missing duration, since the summary's medians and maxima are NaN without one.
    if (std::isnan(us))
        return "-";
    // Below 1000 us the value gets four significant digits: 84 gives "84 us" and 12.5 gives "12.5
    // us".
    if (std::fabs(us) < 1000.0)
        return FormatNumber("%.4g", us) + " us";
    // From 1 ms up to 1 s the value shows three decimals of milliseconds: 12345 gives "12.345 ms".
    // From 1e6 up it is in seconds: 1234000 gives "1.234 s".
    if (std::fabs(us) < 1e6)
        return FormatNumber("%.3f", us / 1e3) + " ms";
    return FormatNumber("%.3f", us / 1e6) + " s";
}

std::string TraceCount(long long count, const char *one, const char *many)
{
    // The singular is used only for exactly 1, so 0 gives "0 calls".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string TraceStatusName(long long status)
{
    // A status that fits 32 bits is followed by its pattern: -1 gives "-1 (0xFFFFFFFF)". Beyond 32
    // bits the hex is empty and the number stands alone.
    std::string hex = TraceStatusHex(status);
    return std::to_string(status) + (hex.empty() ? "" : " (" + hex + ")");
}

std::string TraceThreadName(bool known, long long thread)
{
    return known ? std::to_string(thread) : "unknown";
}

std::string TraceRow(const char *label, const std::string &value)
{
    char head[16];
    // The label is left-aligned in 11 columns so every row's value starts in the same column. A
    // label longer than 15 characters would be cut to fit the 16-byte buffer.
    std::snprintf(head, sizeof head, "%-11s", label);
    return head + value + "\n";
}

std::string TraceGapsText(const TraceSummary &summary)
{
    constexpr std::size_t shown = 10;
    std::string text;
    // At most the first ten kept gaps are listed. The list starts with ": " so that it follows the
    // lost count, as in "3 records: seq 5 to 7".
    for (std::size_t i = 0; i < summary.gaps.size() && i < shown; ++i) {
        const TraceGap &gap = summary.gaps[i];
        text += i == 0 ? ": " : ", ";
        // The pid and the run are named only when they tell gaps apart: the pid needs several
        // processes and a known pid, the run needs several runs.
        if (summary.processes.size() > 1 && gap.processKnown)
            text += "pid " + std::to_string(gap.process) + " ";
        if (summary.runs > 1)
            text += "run " + std::to_string(gap.run) + " ";
        text += "seq " + std::to_string(gap.from);
        // A single missing number shows as "seq 5", a range as "seq 5 to 7".
        if (gap.to != gap.from)
            text += " to " + std::to_string(gap.to);
    }
    // gaps keeps at most TraceGapsKept entries while gapCount counts them all, so the larger of
    // the two is the total. With 13 gaps this appends " and 3 more gaps".
    long long gaps = std::max<long long>(summary.gapCount, static_cast<long long>(summary.gaps.size()));
    if (gaps > static_cast<long long>(shown))
        text += " and " + std::to_string(gaps - static_cast<long long>(shown)) + " more gaps";
    return text;
}

/* Each process's share, when the trace holds several. */
std::string TraceProcessesText(const TraceSummary &summary)
{
    constexpr std::size_t shown = 8;
    // The text starts with the process count, e.g. "2: 100 (40 calls, 3 readings, 3 fetched), 200
    // (12 calls, 1 reading, 0 fetched)".
    std::string text = std::to_string(summary.processes.size()) + ":";
    for (std::size_t i = 0; i < summary.processes.size() && i < shown; ++i) {
        const TraceProcessSummary &process = summary.processes[i];
        text += std::string(i == 0 ? " " : ", ") + (process.known ? std::to_string(process.process) : "unknown") +
                " (" + TraceCount(process.calls, "call", "calls");
        // Runs are shown only when there is more than one, and lost records only when any were
        // lost.
        if (process.runs > 1)
            text += " in " + std::to_string(process.runs) + " runs";
        text += ", " + TraceCount(process.readings, "reading", "readings") + ", " +
                std::to_string(process.fetched) + " fetched";
        if (process.lost > 0)
            text += ", " + std::to_string(process.lost) + " lost";
        text += ")";
    }
    if (summary.processes.size() > shown)
        text += " and " + std::to_string(summary.processes.size() - shown) + " more";
    return text;
}

std::string TraceThreadsText(const TraceSummary &summary)
{
    constexpr std::size_t shown = 8;
    // The thread list has the same shape as the process list: the count, then up to eight threads
    // with their calls. A thread missing from the records shows as "unknown".
    std::string text = std::to_string(summary.threads.size()) + ":";
    for (std::size_t i = 0; i < summary.threads.size() && i < shown; ++i) {
        const TraceThreadSummary &thread = summary.threads[i];
        text += (i == 0 ? " " : ", ") + TraceThreadName(thread.known, thread.thread) + " (" +
                TraceCount(thread.calls, "call", "calls") + ")";
    }
    if (summary.threads.size() > shown)
        text += " and " + std::to_string(summary.threads.size() - shown) + " more";
    return text;
}

/* text padded to width: on the left ("right" aligned) or the right. */
std::string TracePadded(const std::string &text, std::size_t width, bool right)
{
    // There is no padding when the text is already as wide or wider, so a long value widens its
    // row instead of being cut.
    std::string padding(width > text.size() ? width - text.size() : 0, ' ');
    return right ? padding + text : text + padding;
}

/* The table of operations; each column as wide as its widest value, at
 * least as wide as it has always been. */
std::string TraceOperationsText(const TraceSummary &summary)
{
    const std::vector<std::string> &names = TraceOperationNames();
    std::vector<std::vector<std::string>> rows = {{"operation", "calls", "errors", "warnings", "median", "max"}};
    // Rows follow the TraceOperationNames order, and operations beyond that list are skipped.
    for (std::size_t i = 0; i < summary.operations.size() && i < names.size(); ++i) {
        const TraceOperationSummary &operation = summary.operations[i];
        rows.push_back({names[i], std::to_string(operation.calls), std::to_string(operation.errors),
                        std::to_string(operation.warnings), TraceMicroseconds(operation.medianUs),
                        TraceMicroseconds(operation.maximumUs)});
    }
    // These are the minimum widths. Each column grows to its widest cell, header included: a
    // 40-character operation name makes column 0 forty wide in every row, which keeps the columns
    // aligned.
    std::vector<std::size_t> widths = {36, 8, 7, 9, 11, 11};
    for (const auto &row : rows) {
        for (std::size_t column = 0; column < widths.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    std::string text;
    for (const auto &row : rows) {
        for (std::size_t column = 0; column < widths.size(); ++column)
            text += (column == 0 ? "" : " ") + TracePadded(row[column], widths[column], column > 0);
        text += "\n";
    }
    return text;
}

std::string TraceStatusesText(const TraceSummary &summary)
{
    // With no status other than 0, the whole block shrinks to this one line.
    if (summary.statuses.empty())
        return "statuses other than 0: none\n";
    const std::vector<std::string> &names = TraceOperationNames();
    std::string text = "statuses other than 0\n";
    for (const TraceStatusSummary &status : summary.statuses) {
        std::string operations;
        // Only the operations that returned this status are listed, as "name count" in name-list
        // order.
        for (std::size_t i = 0; i < status.callsPerOperation.size() && i < names.size(); ++i) {
            if (status.callsPerOperation[i] > 0)
                operations += (operations.empty() ? "" : ", ") + names[i] + " " +
                              std::to_string(status.callsPerOperation[i]);
        }
        text += "  " + TraceStatusName(status.status) + ": " + TraceCount(status.calls, "call", "calls") + " (" +
                operations + "), first at line " + std::to_string(status.firstLine) + "\n";
        // The driver's text is printed as a quoted JSON string, as in the JSON form. A status
        // whose text the trace never gave gets a placeholder instead.
        text += "    " + (status.hasText ? FormatJsonString(status.text) : std::string("(no text in the trace)")) +
                "\n";
    }
    return text;
}

std::string TraceNotesText(const TraceSummary &summary)
{
    // Without notes the result is empty, so TraceSummaryText adds nothing, not even a heading.
    if (summary.notes.empty())
        return std::string();
    std::string text = "notes from the tracer\n";
    for (const TraceNoteSummary &note : summary.notes) {
        text += "  " + std::to_string(note.count) + " x " + FormatJsonString(note.note) + " (first at line " +
                std::to_string(note.firstLine) + ")\n";
    }
    return text;
}

std::string TraceReadingsText(const TraceSummary &summary)
{
    const TraceReadingSummary &readings = summary.readings;
    std::string text;
    if (readings.count == 0) {
        text += TraceRow("readings", "none");
    } else {
        // E.g. "5: 3 with a fetch (1 failed), 2 without (1 start failed, 1 unfinished)".
        std::string line = std::to_string(readings.count) + ": " + std::to_string(readings.fetched) + " with a fetch";
        if (readings.fetchFailed > 0)
            line += " (" + std::to_string(readings.fetchFailed) + " failed)";
        if (readings.withoutFetch() > 0) {
            // These are the four ways a reading without a fetch can end. Each is printed in this
            // order, and only when its count is non-zero. The 3 and 200 in the wording are fixed
            // text, not read from the summary.
            const std::pair<long, const char *> ends[] = {{readings.startFailed, "start failed"},
                                                          {readings.pollsFailed, "after 3 failed polls"},
                                                          {readings.timedOut, "timed out after 200 polls"},
                                                          {readings.unfinished, "unfinished"}};
            std::string why;
            for (const auto &end : ends) {
                if (end.first > 0)
                    why += (why.empty() ? "" : ", ") + std::to_string(end.first) + " " + end.second;
            }
            line += ", " + std::to_string(readings.withoutFetch()) + " without (" + why + ")";
        }
        text += TraceRow("readings", line);
    }
    // Poll figures cover fetched readings only, so the row is left out when there is none.
    if (readings.fetched > 0) {
        text += TraceRow("  polls", "median " + FormatNumber("%.4g", readings.pollsMedian) + ", maximum " +
                                        FormatNumber("%.4g", readings.pollsMaximum) + " (readings with a fetch)");
    }
    // A NaN median means no duration was measured, and the row is then left out.
    if (!std::isnan(readings.durationMedianUs)) {
        text += TraceRow("  duration", "median " + TraceMicroseconds(readings.durationMedianUs) + ", maximum " +
                                           TraceMicroseconds(readings.durationMaximumUs) +
                                           " (initiate start to fetch end)");
    }
    // Opens are always reported, even as "0: 0 failed".
    text += TraceRow("opens", std::to_string(summary.opens) + ": " + std::to_string(summary.opensFailed) + " failed");
    return text;
}

/* Whether the simulated sensor can replay the trace, and what. */
std::string TraceReplayText(const TraceSummary &summary)
{
    const TraceReplaySummary &replay = summary.replay;
    // When the trace is not replayable, this names the first offending line and its reason. The
    // total is added only when more than one record cannot answer a call.
    if (!replay.replayable) {
        std::string text = "no: line " + std::to_string(replay.firstUnreplayableLine) + ": " +
                           replay.firstUnreplayableWhy;
        if (replay.unreplayable > 1)
            text += " (" + std::to_string(replay.unreplayable) + " records cannot answer a call)";
        return text;
    }
    std::string text = "yes: ";
    // The process is named only when the trace has several, since the replay then follows just one
    // of them.
    if (summary.processes.size() > 1)
        text += "process " + (replay.processKnown ? std::to_string(replay.process) : std::string("unknown")) + "'s ";
    text += TraceCount(replay.readings, "reading", "readings");
    if (replay.runs > 1)
        text += " in its first run of " + std::to_string(replay.runs);
    if (summary.processes.size() > 1)
        text += " (the first of " + std::to_string(summary.processes.size()) +
                " processes; RSNRPZ_SIM_REPLAY_PID picks another)";
    // cutLine is set whenever a line was left out as cut short, so even a replayable trace can
    // carry this warning.
    if (summary.cutLine > 0)
        text += "; line " + std::to_string(summary.cutLine) + " is cut short: a replay that gets there fails";
    return text;
}

/* "lines 3, 9 and 2 more end in the middle of a record; left out" */
std::string TraceCutLinesText(const TraceSummary &summary)
{
    constexpr std::size_t shown = 10;
    std::string text = "lines ";
    for (std::size_t i = 0; i < summary.cutLines.size() && i < shown; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(summary.cutLines[i]);
    // The remainder comes from cutCount rather than cutLines, because cutLines keeps only the
    // first TraceGapsKept. With 12 cut lines and 10 shown this gives " and 2 more".
    long more = summary.cutCount - static_cast<long>(std::min(summary.cutLines.size(), shown));
    if (more > 0)
        text += " and " + std::to_string(more) + " more";
    return text + " end in the middle of a record; left out";
}

std::string TraceSlowestText(const TraceSummary &summary)
{
    if (summary.slowest.empty())
        return std::string();
    const std::vector<std::string> &names = TraceOperationNames();
    std::string text = "slowest calls\n";
    for (const TraceSlowCall &call : summary.slowest) {
        // The duration is right-aligned in 10 columns and the operation name left-aligned in 36,
        // so the "line" fields line up. A longer value shifts only its own line.
        text += "  " + TracePadded(TraceMicroseconds(call.durationUs), 10, true) + "  " +
                TracePadded(names[static_cast<std::size_t>(call.operation)], 36, false) + " " +
                ("line " + std::to_string(call.line)) + ", seq " + std::to_string(call.seq) + ", thread " +
                TraceThreadName(call.threadKnown, call.thread);
        // A status of 0 is left out; any other status, error or warning, is appended.
        if (call.status != 0)
            text += ", status " + std::to_string(call.status);
        text += "\n";
    }
    return text;
}

} // namespace

/* The 32-bit pattern of a status. */
std::string TraceStatusHex(long long status)
{
    // Values from the int minimum to the unsigned int maximum fit 32 bits as either a signed or an
    // unsigned pattern. Outside that range the result is empty.
    if (status < std::numeric_limits<int>::min() || status > std::numeric_limits<unsigned int>::max())
        return std::string();
    char text[16];
    // The cast to unsigned int gives the two's-complement pattern of a negative: -1 gives
    // "0xFFFFFFFF" and 17 gives "0x00000011".
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<unsigned int>(status)));
    return text;
}


std::string TraceSummaryText(const TraceSummary &summary)
{
    std::string text = TraceRow("trace", summary.file);
    // An empty firstTime means the trace had no times at all.
    if (summary.firstTime.empty()) {
        text += TraceRow("span", "(no times in the trace)");
    } else {
        std::string span = summary.firstTime + " to " + summary.lastTime;
        // spanSeconds is NaN when a time could not be read. The seconds are then dropped, but both
        // times are still shown.
        if (!std::isnan(summary.spanSeconds))
            span += " (" + FormatNumber("%.3f", summary.spanSeconds) + " s)";
        text += TraceRow("span", span);
    }
    std::string calls = std::to_string(summary.calls);
    // Runs are mentioned only when there is more than one. With a single process, a new run means
    // its seq numbers started again.
    if (summary.runs > 1 && summary.processes.size() > 1)
        calls += " in " + std::to_string(summary.runs) + " runs of " + std::to_string(summary.processes.size()) +
                 " processes";
    else if (summary.runs > 1)
        calls += " in " + std::to_string(summary.runs) + " runs (seq started again)";
    text += TraceRow("calls", calls);
    std::string lost = "none";
    // The gap list follows the count directly, e.g. "3 records: seq 5 to 7".
    if (summary.lost > 0)
        lost = TraceCount(summary.lost, "record", "records") + TraceGapsText(summary);
    text += TraceRow("lost", lost);
    // A single cut line is named from cutLine on its own; several go through TraceCutLinesText.
    if (summary.cutCount == 1)
        text += TraceRow("cut short", "line " + std::to_string(summary.cutLine) +
                                          " ends in the middle of a record; left out");
    else if (summary.cutCount > 1)
        text += TraceRow("cut short", TraceCutLinesText(summary));
    if (summary.processes.size() > 1)
        text += TraceRow("processes", TraceProcessesText(summary));
    text += TraceRow("threads", TraceThreadsText(summary));
    text += TraceRow("replay", TraceReplayText(summary));
    // Each later block starts after a blank line, and notes follow statuses directly. Every block
    // ends in a newline, so the whole text does; an empty slowest block is skipped to avoid a
    // stray blank line.
    text += "\n" + TraceOperationsText(summary);
    text += "\n" + TraceStatusesText(summary) + TraceNotesText(summary);
    text += "\n" + TraceReadingsText(summary);
    std::string slowest = TraceSlowestText(summary);
    if (!slowest.empty())
        text += "\n" + slowest;
    return text;
}
