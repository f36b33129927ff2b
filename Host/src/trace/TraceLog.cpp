/*
 * Turns a trace into a TraceSummary. A LineReader yields lines, from a file or from text in
 * memory. Each non-blank line is parsed as JSON, read into a TraceCall and added to a TraceTally,
 * and the tally fills the summary once the input ends. TraceLogRead and TraceLogParse differ only
 * in how the reader is opened. TraceOperationNames builds the name list once from
 * TraceOperationName and returns that same vector on every later call.
 */
#include "trace/TraceLog.h"

#include "formats/JsonLine.h"
#include "files/LineReader.h"
#include "trace/TraceRecord.h"
#include "trace/TraceTally.h"

#include <cstring>
#include <memory>

namespace {

/* Hands each line's record to the tally; a last line cut off in the
 * middle of a record is left out, as a tracer stopped while writing
 * leaves one. */
bool TraceLogReadLines(LineReader &lines, TraceSummary &summary, std::string &error)
{
    // The parser's pool and the tally live on the heap once, not per line.
    auto json = std::make_unique<JsonLine>();
    auto tally = std::make_unique<TraceTally>();
    bool empty = true;
    long cutLine = 0;
    char *line = nullptr;
    std::size_t length = 0;
    for (;;) {
        LineReader::Got got = lines.next(line, length, error);
        if (got == LineReader::Got::Failed)
            return false;
        if (got == LineReader::Got::End)
            break;
        // This is set by any line, blank ones too, so input holding only blank lines reports "no
        // trace records" rather than "empty".
        empty = false;
        // Lines made only of spaces, tabs or carriage returns are skipped, and so are zero-length
        // ones.
        if (std::strspn(line, " \t\r") == length)
            continue;
        std::string why;
        if (!json->parse(line, length, why)) {
            // A line that is not JSON is forgiven only when the reader reports it cut short and a
            // record came before it. Its number is remembered and reading goes on.
            if (lines.cut() && tally->calls() > 0) {
                cutLine = lines.number();
                continue;
            }
            error = lines.name() + " line " + std::to_string(lines.number()) +
                    " is not a trace record: not a JSON object (" + why + ")";
            return false;
        }
        TraceCall call;
        call.line = lines.number();
        // A line that is JSON but not a valid record always fails, even if it was cut short.
        if (!TraceCallRead(json->value(), call, why)) {
            error = lines.name() + " line " + std::to_string(lines.number()) + " is not a trace record: " + why;
            return false;
        }
        tally->add(call);
    }
    if (empty) {
        error = lines.name() + " is empty: not a trace";
        return false;
    }
    if (tally->calls() == 0) {
        error = lines.name() + " holds no trace records";
        return false;
    }
    // The summary is reset only here: every failure returns earlier, leaving the caller's summary
    // as it was.
    summary = TraceSummary();
    summary.file = lines.name();
    summary.cutLine = cutLine;
    tally->finish(summary);
    return true;
}

} // namespace

const std::vector<std::string> &TraceOperationNames()
{
    // The list is built once, on the first call; later calls return the same vector.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        list.reserve(TraceOperationCount);
        for (int i = 0; i < TraceOperationCount; ++i)
            list.emplace_back(TraceOperationName(i));
        return list;
    }();
    return names;
}

bool TraceLogParse(const std::string &name, const std::string &text, TraceSummary &summary, std::string &error)
{
    LineReader lines;
    lines.openText(name, text);
    return TraceLogReadLines(lines, summary, error);
}

bool TraceLogRead(const std::string &path, TraceSummary &summary, std::string &error)
{
    LineReader lines;
    return lines.open(path, error) && TraceLogReadLines(lines, summary, error);
}
