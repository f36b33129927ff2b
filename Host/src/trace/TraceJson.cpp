/*
 * Writes the same TraceSummary as one compact JSON object with its keys in a fixed order. The head
 * comes first (file, times, runs, gaps, cut lines, processes, threads), then operations and
 * statuses, then notes, readings, opens and the slowest calls, then replay. One rapidjson Writer
 * is passed through the four section writers, and each adds keys to the single open object. They
 * must therefore run in TraceSummaryJson's order, between its StartObject and EndObject. Text
 * taken from the trace is escaped by FormatJsonString and inserted raw, bypassing the writer's own
 * escaping.
 */
#include "trace/TraceFormat.h"

#include "formats/JsonText.h"
#include "formats/Numbers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using TraceWriter = rapidjson::Writer<rapidjson::StringBuffer>;

/* A figure: whole numbers without a point, as they were counted; null
 * for none. */
void TraceJsonNumber(TraceWriter &json, double value)
{
    // NaN and infinities, the summary's mark for a missing figure, become null.
    if (!std::isfinite(value))
        json.Null();
    else if (std::floor(value) == value && std::fabs(value) < 9007199254740992.0)
        json.Int64(static_cast<long long>(value));
    else
        json.Double(value);
}

/* Text from the trace, bytes that are no UTF-8 as U+FFFD: the parser
 * does not check them. */
void TraceJsonText(TraceWriter &json, const std::string &text)
{
    // FormatJsonString yields the already quoted string. RawValue inserts it unchanged, and
    // kStringType lets the writer count it as one value in its structure.
    std::string quoted = FormatJsonString(text);
    json.RawValue(quoted.data(), quoted.size(), rapidjson::kStringType);
}

// Every count goes through here, so counts are always integers and never null.
void TraceJsonWhole(TraceWriter &json, const char *name, long long value)
{
    json.Key(name);
    json.Int64(value);
}

/* A process or thread id, null when the trace does not name it. */
void TraceJsonId(TraceWriter &json, const char *name, bool known, long long id)
{
    json.Key(name);
    if (known)
        json.Int64(id);
    else
        json.Null();
}

void TraceJsonHead(TraceWriter &json, const TraceSummary &summary)
{
    // The name as given, bytes that are no UTF-8 as U+FFFD.
    json.Key("file");
    std::string file = FormatJsonString(summary.file);
    json.RawValue(file.data(), file.size(), rapidjson::kStringType);
    TraceJsonWhole(json, "calls", summary.calls);
    // An empty time means the trace had none, and it is written as null.
    for (const auto &time : {std::make_pair("first_time", &summary.firstTime),
                             std::make_pair("last_time", &summary.lastTime)}) {
        json.Key(time.first);
        if (time.second->empty())
            json.Null();
        else
            TraceJsonText(json, *time.second);
    }
    // Microseconds, as the trace's times give them.
    json.Key("span_s");
    // The span is written raw with six decimals as FormatJsonNumber formats it, not through
    // TraceJsonNumber.
    std::string span = FormatJsonNumber("%.6f", summary.spanSeconds);
    json.RawValue(span.data(), span.size(), rapidjson::kNumberType);
    TraceJsonWhole(json, "runs", summary.runs);
    TraceJsonWhole(json, "lost", summary.lost);
    json.Key("gaps");
    json.StartArray();
    // Every kept gap is listed, up to TraceGapsKept, not just the ten the text form shows.
    for (const TraceGap &gap : summary.gaps) {
        json.StartObject();
        TraceJsonWhole(json, "run", gap.run);
        TraceJsonId(json, "pid", gap.processKnown, gap.process);
        TraceJsonWhole(json, "from", gap.from);
        TraceJsonWhole(json, "to", gap.to);
        json.EndObject();
    }
    json.EndArray();
    // gaps is capped while gapCount counts all of them, so the larger value is the total, as in
    // the text form.
    TraceJsonWhole(json, "gap_count", std::max<long long>(summary.gapCount, static_cast<long long>(summary.gaps.size())));
    json.Key("cut_line");
    // A cutLine of 0 means no line was cut short.
    if (summary.cutLine > 0)
        json.Int64(summary.cutLine);
    else
        json.Null();
    json.Key("cut_lines");
    json.StartArray();
    // Only the kept cut lines are listed; cut_count counts all of them.
    for (long line : summary.cutLines)
        json.Int64(line);
    json.EndArray();
    TraceJsonWhole(json, "cut_count", summary.cutCount);
    json.Key("processes");
    json.StartArray();
    for (const TraceProcessSummary &process : summary.processes) {
        json.StartObject();
        TraceJsonId(json, "pid", process.known, process.process);
        TraceJsonWhole(json, "calls", process.calls);
        TraceJsonWhole(json, "runs", process.runs);
        TraceJsonWhole(json, "lost", process.lost);
        TraceJsonWhole(json, "readings", process.readings);
        TraceJsonWhole(json, "fetched", process.fetched);
        json.EndObject();
    }
    json.EndArray();
    json.Key("threads");
    json.StartArray();
    for (const TraceThreadSummary &thread : summary.threads) {
        json.StartObject();
        TraceJsonId(json, "thread", thread.known, thread.thread);
        TraceJsonWhole(json, "calls", thread.calls);
        json.EndObject();
    }
    json.EndArray();
}

void TraceJsonOperations(TraceWriter &json, const TraceSummary &summary)
{
    const std::vector<std::string> &names = TraceOperationNames();
    json.Key("operations");
    json.StartArray();
    // There is one entry per operation, in name-list order; entries beyond the name list are
    // skipped.
    for (std::size_t i = 0; i < summary.operations.size() && i < names.size(); ++i) {
        const TraceOperationSummary &operation = summary.operations[i];
        json.StartObject();
        json.Key("op");
        TraceJsonText(json, names[i]);
        TraceJsonWhole(json, "calls", operation.calls);
        TraceJsonWhole(json, "errors", operation.errors);
        TraceJsonWhole(json, "warnings", operation.warnings);
        json.Key("median_us");
        TraceJsonNumber(json, operation.medianUs);
        json.Key("max_us");
        TraceJsonNumber(json, operation.maximumUs);
        json.EndObject();
    }
    json.EndArray();
    json.Key("statuses");
    json.StartArray();
    for (const TraceStatusSummary &status : summary.statuses) {
        json.StartObject();
        TraceJsonWhole(json, "status", status.status);
        json.Key("hex");
        // hex is null when the status does not fit 32 bits.
        std::string hex = TraceStatusHex(status.status);
        if (hex.empty())
            json.Null();
        else
            TraceJsonText(json, hex);
        TraceJsonWhole(json, "calls", status.calls);
        TraceJsonWhole(json, "first_line", status.firstLine);
        json.Key("ops");
        json.StartObject();
        // The keys are operation names with their call counts. Operations that never returned this
        // status are left out.
        for (std::size_t op = 0; op < status.callsPerOperation.size() && op < names.size(); ++op) {
            if (status.callsPerOperation[op] > 0)
                TraceJsonWhole(json, names[op].c_str(), status.callsPerOperation[op]);
        }
        json.EndObject();
        json.Key("text");
        if (status.hasText)
            TraceJsonText(json, status.text);
        else
            json.Null();
        json.EndObject();
    }
    json.EndArray();
}

void TraceJsonReadings(TraceWriter &json, const TraceSummary &summary)
{
    json.Key("notes");
    json.StartArray();
    for (const TraceNoteSummary &note : summary.notes) {
        json.StartObject();
        json.Key("note");
        TraceJsonText(json, note.note);
        TraceJsonWhole(json, "count", note.count);
        TraceJsonWhole(json, "first_line", note.firstLine);
        json.EndObject();
    }
    json.EndArray();
    const TraceReadingSummary &readings = summary.readings;
    json.Key("readings");
    json.StartObject();
    TraceJsonWhole(json, "count", readings.count);
    TraceJsonWhole(json, "fetched", readings.fetched);
    TraceJsonWhole(json, "fetch_failed", readings.fetchFailed);
    // without_fetch is derived as count minus fetched.
    TraceJsonWhole(json, "without_fetch", readings.withoutFetch());
    TraceJsonWhole(json, "start_failed", readings.startFailed);
    TraceJsonWhole(json, "polls_failed", readings.pollsFailed);
    TraceJsonWhole(json, "timed_out", readings.timedOut);
    TraceJsonWhole(json, "unfinished", readings.unfinished);
    // These four figures are NaN without a fetched reading or duration, so TraceJsonNumber writes
    // them as null.
    const std::pair<const char *, double> figures[] = {{"polls_median", readings.pollsMedian},
                                                       {"polls_max", readings.pollsMaximum},
                                                       {"duration_median_us", readings.durationMedianUs},
                                                       {"duration_max_us", readings.durationMaximumUs}};
    for (const auto &figure : figures) {
        json.Key(figure.first);
        TraceJsonNumber(json, figure.second);
    }
    json.EndObject();
    json.Key("opens");
    json.StartObject();
    TraceJsonWhole(json, "count", summary.opens);
    TraceJsonWhole(json, "failed", summary.opensFailed);
    json.EndObject();
    json.Key("slowest");
    json.StartArray();
    for (const TraceSlowCall &call : summary.slowest) {
        json.StartObject();
        TraceJsonWhole(json, "line", call.line);
        TraceJsonWhole(json, "seq", call.seq);
        json.Key("op");
        TraceJsonText(json, TraceOperationNames()[static_cast<std::size_t>(call.operation)]);
        json.Key("duration_us");
        TraceJsonNumber(json, call.durationUs);
        TraceJsonId(json, "thread", call.threadKnown, call.thread);
        TraceJsonWhole(json, "status", call.status);
        json.EndObject();
    }
    json.EndArray();
}

void TraceJsonReplay(TraceWriter &json, const TraceSummary &summary)
{
    const TraceReplaySummary &replay = summary.replay;
    json.Key("replay");
    json.StartObject();
    json.Key("replayable");
    json.Bool(replay.replayable);
    TraceJsonId(json, "pid", replay.processKnown, replay.process);
    TraceJsonWhole(json, "readings", replay.readings);
    TraceJsonWhole(json, "runs", replay.runs);
    TraceJsonWhole(json, "unreplayable", replay.unreplayable);
    json.Key("first_unreplayable_line");
    // The line and the reason depend on unreplayable, not on replayable: both are null whenever no
    // record is at fault.
    if (replay.unreplayable > 0)
        json.Int64(replay.firstUnreplayableLine);
    else
        json.Null();
    json.Key("why");
    if (replay.unreplayable > 0)
        TraceJsonText(json, replay.firstUnreplayableWhy);
    else
        json.Null();
    json.EndObject();
}

} // namespace

std::string TraceSummaryJson(const TraceSummary &summary)
{
    rapidjson::StringBuffer buffer;
    TraceWriter json(buffer);
    json.StartObject();
    TraceJsonHead(json, summary);
    TraceJsonOperations(json, summary);
    TraceJsonReadings(json, summary);
    TraceJsonReplay(json, summary);
    json.EndObject();
    // GetSize keeps the length exact. The trailing newline makes the output one complete line, as
    // the text form also ends in one.
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}
