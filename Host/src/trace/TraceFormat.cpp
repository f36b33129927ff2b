#include "trace/TraceFormat.h"

#include "formats/JsonText.h"
#include "formats/Numbers.h"
#include "formats/ReadingFormat.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

/* ---- Text ------------------------------------------------------------------ */

/* "84 us", "12.345 ms", "1.234 s"; "-" for none. */
std::string TraceMicroseconds(double us)
{
    if (std::isnan(us))
        return "-";
    if (std::fabs(us) < 1000.0)
        return FormatNumber("%.4g", us) + " us";
    if (std::fabs(us) < 1e6)
        return FormatNumber("%.3f", us / 1e3) + " ms";
    return FormatNumber("%.3f", us / 1e6) + " s";
}

std::string TraceCount(long long count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

/* A status as people look it up: "-1073807343 (0xBFFF0011)". */
std::string TraceHex(long long status)
{
    if (status < std::numeric_limits<int>::min() || status > std::numeric_limits<unsigned int>::max())
        return std::string();
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<unsigned int>(status)));
    return text;
}

std::string TraceStatusName(long long status)
{
    std::string hex = TraceHex(status);
    return std::to_string(status) + (hex.empty() ? "" : " (" + hex + ")");
}

std::string TraceThreadName(bool known, long long thread)
{
    return known ? std::to_string(thread) : "unknown";
}

std::string TraceRow(const char *label, const std::string &value)
{
    char head[16];
    std::snprintf(head, sizeof head, "%-11s", label);
    return head + value + "\n";
}

std::string TraceGapsText(const TraceSummary &summary)
{
    constexpr std::size_t shown = 10;
    std::string text;
    for (std::size_t i = 0; i < summary.gaps.size() && i < shown; ++i) {
        const TraceGap &gap = summary.gaps[i];
        text += i == 0 ? ": " : ", ";
        if (summary.runs > 1)
            text += "run " + std::to_string(gap.run) + " ";
        text += "seq " + std::to_string(gap.from);
        if (gap.to != gap.from)
            text += " to " + std::to_string(gap.to);
    }
    if (summary.gaps.size() > shown)
        text += " and " + std::to_string(summary.gaps.size() - shown) + " more gaps";
    return text;
}

std::string TraceThreadsText(const TraceSummary &summary)
{
    constexpr std::size_t shown = 8;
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

std::string TraceOperationsText(const TraceSummary &summary)
{
    const std::vector<std::string> &names = TraceOperationNames();
    char line[160];
    std::snprintf(line, sizeof line, "%-36s %8s %7s %9s %11s %11s\n", "operation", "calls", "errors", "warnings",
                  "median", "max");
    std::string text = line;
    for (std::size_t i = 0; i < summary.operations.size() && i < names.size(); ++i) {
        const TraceOperationSummary &operation = summary.operations[i];
        std::snprintf(line, sizeof line, "%-36s %8ld %7ld %9ld %11s %11s\n", names[i].c_str(), operation.calls,
                      operation.errors, operation.warnings, TraceMicroseconds(operation.medianUs).c_str(),
                      TraceMicroseconds(operation.maximumUs).c_str());
        text += line;
    }
    return text;
}

std::string TraceStatusesText(const TraceSummary &summary)
{
    if (summary.statuses.empty())
        return "statuses other than 0: none\n";
    const std::vector<std::string> &names = TraceOperationNames();
    std::string text = "statuses other than 0\n";
    for (const TraceStatusSummary &status : summary.statuses) {
        std::string operations;
        for (std::size_t i = 0; i < status.callsPerOperation.size() && i < names.size(); ++i) {
            if (status.callsPerOperation[i] > 0)
                operations += (operations.empty() ? "" : ", ") + names[i] + " " +
                              std::to_string(status.callsPerOperation[i]);
        }
        text += "  " + TraceStatusName(status.status) + ": " + TraceCount(status.calls, "call", "calls") + " (" +
                operations + "), first at line " + std::to_string(status.firstLine) + "\n";
        text += "    " + (status.hasText ? FormatJsonString(status.text) : std::string("(no text in the trace)")) +
                "\n";
    }
    return text;
}

std::string TraceNotesText(const TraceSummary &summary)
{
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
        std::string line = std::to_string(readings.count) + ": " + std::to_string(readings.fetched) + " with a fetch";
        if (readings.fetchFailed > 0)
            line += " (" + std::to_string(readings.fetchFailed) + " failed)";
        if (readings.withoutFetch() > 0) {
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
    if (readings.fetched > 0) {
        text += TraceRow("  polls", "median " + FormatNumber("%.4g", readings.pollsMedian) + ", maximum " +
                                        FormatNumber("%.4g", readings.pollsMaximum) + " (readings with a fetch)");
    }
    if (!std::isnan(readings.durationMedianUs)) {
        text += TraceRow("  duration", "median " + TraceMicroseconds(readings.durationMedianUs) + ", maximum " +
                                           TraceMicroseconds(readings.durationMaximumUs) +
                                           " (initiate start to fetch end)");
    }
    text += TraceRow("opens", std::to_string(summary.opens) + ": " + std::to_string(summary.opensFailed) + " failed");
    return text;
}

std::string TraceSlowestText(const TraceSummary &summary)
{
    if (summary.slowest.empty())
        return std::string();
    const std::vector<std::string> &names = TraceOperationNames();
    std::string text = "slowest calls\n";
    for (const TraceSlowCall &call : summary.slowest) {
        char head[80];
        std::snprintf(head, sizeof head, "  %10s  %-36s ", TraceMicroseconds(call.durationUs).c_str(),
                      names[static_cast<std::size_t>(call.operation)].c_str());
        text += head + ("line " + std::to_string(call.line)) + ", seq " + std::to_string(call.seq) + ", thread " +
                TraceThreadName(call.threadKnown, call.thread);
        if (call.status != 0)
            text += ", status " + std::to_string(call.status);
        text += "\n";
    }
    return text;
}

/* ---- JSON ------------------------------------------------------------------ */

std::string TraceJsonNumber(double value)
{
    return FormatJsonNumber("%.15g", value);
}

std::string TraceJsonThread(bool known, long long thread)
{
    return known ? std::to_string(thread) : "null";
}

std::string TraceJsonText(const std::string &text)
{
    return text.empty() ? "null" : FormatJsonString(text);
}

} // namespace

std::string TraceSummaryText(const TraceSummary &summary)
{
    std::string text = TraceRow("trace", summary.file);
    if (summary.firstTime.empty()) {
        text += TraceRow("span", "(no times in the trace)");
    } else {
        std::string span = summary.firstTime + " to " + summary.lastTime;
        if (!std::isnan(summary.spanSeconds))
            span += " (" + FormatNumber("%.3f", summary.spanSeconds) + " s)";
        text += TraceRow("span", span);
    }
    std::string calls = std::to_string(summary.calls);
    if (summary.runs > 1)
        calls += " in " + std::to_string(summary.runs) + " runs (seq started again)";
    text += TraceRow("calls", calls);
    std::string lost = "none";
    if (summary.lost > 0)
        lost = TraceCount(summary.lost, "record", "records") + TraceGapsText(summary);
    text += TraceRow("lost", lost);
    if (summary.cutLine > 0)
        text += TraceRow("cut short", "line " + std::to_string(summary.cutLine) +
                                          " ends in the middle of a record; left out");
    text += TraceRow("threads", TraceThreadsText(summary));
    text += "\n" + TraceOperationsText(summary);
    text += "\n" + TraceStatusesText(summary) + TraceNotesText(summary);
    text += "\n" + TraceReadingsText(summary);
    std::string slowest = TraceSlowestText(summary);
    if (!slowest.empty())
        text += "\n" + slowest;
    return text;
}

std::string TraceSummaryJson(const TraceSummary &summary)
{
    const std::vector<std::string> &names = TraceOperationNames();
    std::string json = "{\"file\":" + FormatJsonString(summary.file) + ",\"calls\":" + std::to_string(summary.calls);
    json += ",\"first_time\":" + TraceJsonText(summary.firstTime) + ",\"last_time\":" +
            TraceJsonText(summary.lastTime) + ",\"span_s\":" + FormatJsonNumber("%.6f", summary.spanSeconds);
    json += ",\"runs\":" + std::to_string(summary.runs) + ",\"lost\":" + std::to_string(summary.lost) + ",\"gaps\":[";
    for (std::size_t i = 0; i < summary.gaps.size(); ++i) {
        const TraceGap &gap = summary.gaps[i];
        json += (i == 0 ? "" : ",") + std::string("{\"run\":") + std::to_string(gap.run) +
                ",\"from\":" + std::to_string(gap.from) + ",\"to\":" + std::to_string(gap.to) + "}";
    }
    json += "],\"cut_line\":" + (summary.cutLine > 0 ? std::to_string(summary.cutLine) : std::string("null"));
    json += ",\"threads\":[";
    for (std::size_t i = 0; i < summary.threads.size(); ++i) {
        const TraceThreadSummary &thread = summary.threads[i];
        json += (i == 0 ? "" : ",") + std::string("{\"thread\":") + TraceJsonThread(thread.known, thread.thread) +
                ",\"calls\":" + std::to_string(thread.calls) + "}";
    }
    json += "],\"operations\":[";
    for (std::size_t i = 0; i < summary.operations.size() && i < names.size(); ++i) {
        const TraceOperationSummary &operation = summary.operations[i];
        json += (i == 0 ? "" : ",") + std::string("{\"op\":\"") + names[i] + "\",\"calls\":" +
                std::to_string(operation.calls) + ",\"errors\":" + std::to_string(operation.errors) +
                ",\"warnings\":" + std::to_string(operation.warnings) + ",\"median_us\":" +
                TraceJsonNumber(operation.medianUs) + ",\"max_us\":" + TraceJsonNumber(operation.maximumUs) + "}";
    }
    json += "],\"statuses\":[";
    for (std::size_t i = 0; i < summary.statuses.size(); ++i) {
        const TraceStatusSummary &status = summary.statuses[i];
        std::string hex = TraceHex(status.status);
        json += (i == 0 ? "" : ",") + std::string("{\"status\":") + std::to_string(status.status) +
                ",\"hex\":" + (hex.empty() ? "null" : "\"" + hex + "\"") + ",\"calls\":" +
                std::to_string(status.calls) + ",\"first_line\":" + std::to_string(status.firstLine) + ",\"ops\":{";
        bool first = true;
        for (std::size_t op = 0; op < status.callsPerOperation.size() && op < names.size(); ++op) {
            if (status.callsPerOperation[op] == 0)
                continue;
            json += (first ? "\"" : ",\"") + names[op] + "\":" + std::to_string(status.callsPerOperation[op]);
            first = false;
        }
        json += "},\"text\":" + (status.hasText ? FormatJsonString(status.text) : std::string("null")) + "}";
    }
    json += "],\"notes\":[";
    for (std::size_t i = 0; i < summary.notes.size(); ++i) {
        const TraceNoteSummary &note = summary.notes[i];
        json += (i == 0 ? "" : ",") + std::string("{\"note\":") + FormatJsonString(note.note) +
                ",\"count\":" + std::to_string(note.count) + ",\"first_line\":" + std::to_string(note.firstLine) +
                "}";
    }
    const TraceReadingSummary &readings = summary.readings;
    json += "],\"readings\":{\"count\":" + std::to_string(readings.count) +
            ",\"fetched\":" + std::to_string(readings.fetched) +
            ",\"fetch_failed\":" + std::to_string(readings.fetchFailed) +
            ",\"without_fetch\":" + std::to_string(readings.withoutFetch()) +
            ",\"start_failed\":" + std::to_string(readings.startFailed) +
            ",\"polls_failed\":" + std::to_string(readings.pollsFailed) +
            ",\"timed_out\":" + std::to_string(readings.timedOut) +
            ",\"unfinished\":" + std::to_string(readings.unfinished) +
            ",\"polls_median\":" + TraceJsonNumber(readings.pollsMedian) +
            ",\"polls_max\":" + TraceJsonNumber(readings.pollsMaximum) +
            ",\"duration_median_us\":" + TraceJsonNumber(readings.durationMedianUs) +
            ",\"duration_max_us\":" + TraceJsonNumber(readings.durationMaximumUs) + "}";
    json += ",\"opens\":{\"count\":" + std::to_string(summary.opens) +
            ",\"failed\":" + std::to_string(summary.opensFailed) + "},\"slowest\":[";
    for (std::size_t i = 0; i < summary.slowest.size(); ++i) {
        const TraceSlowCall &call = summary.slowest[i];
        json += (i == 0 ? "" : ",") + std::string("{\"line\":") + std::to_string(call.line) +
                ",\"seq\":" + std::to_string(call.seq) + ",\"op\":\"" +
                names[static_cast<std::size_t>(call.operation)] + "\",\"duration_us\":" +
                TraceJsonNumber(call.durationUs) + ",\"thread\":" + TraceJsonThread(call.threadKnown, call.thread) +
                ",\"status\":" + std::to_string(call.status) + "}";
    }
    return json + "]}\n";
}
