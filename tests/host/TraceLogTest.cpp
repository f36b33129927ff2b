/*
 * Tests the trace summariser and the `powermeter trace` command against JSON-lines traces built in
 * memory. TraceScript writes one record per driver call, and the scenario functions use it to
 * build healthy, failing, lossy, multi-thread, multi-process and cut-short traces. Most tests pass
 * these traces to TraceLogParse, then check the text or JSON form that TraceSummaryText or
 * TraceSummaryJson gives back. TraceFileTest writes the traces to scratch files and runs the
 * command line, capturing stdout and stderr to check the output, the refusals and the exit codes.
 */
#include "cli/CommandLine.h"
#include "commands/ExitCodes.h"
#include "JsonRecord.h"
#include "Scratch.h"
#include "StdoutCapture.h"
#include "trace/TraceFormat.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

/* Statuses as the driver returns them. */
constexpr long long SensorNotFound = -1073807343;    /* 0xBFFF0011 */
constexpr long long SensorUnusable = -1073807339;    /* 0xBFFF0015 */
constexpr long long SensorRemoved = -1073807194;     /* 0xBFFF00A6 */
// Positive, unlike the three negative statuses above; the Warnings case checks that the summary
// counts it apart from them and lists it after them.
constexpr long long AveragingWarning = 1073479937;   /* 0x3FFC0101 */

/* Writes a trace as the tracer does: a line per call, seq counting up,
 * each call starting where the last ended, its time when it returned. */
class TraceScript {
public:
    // Sets the thread that later records name; it stays in force until the next call, so
    // interleaved threads are written by switching back and forth.
    TraceScript &thread(long long id)
    {
        thread_ = id;
        return *this;
    }

    /* Records name their process from now on. */
    TraceScript &pid(long long id)
    {
        pid_ = id;
        return *this;
    }

    // Advances the clock by durationUs before writing, so the record's time is its end. For
    // example, a first call of 84 us starting at 1000 us gets start_us 1000 and time 1084 us.
    TraceScript &call(const std::string &op, const std::string &in, const std::string &out = "{}",
                      long long status = 0, long long durationUs = 100, const std::string &extra = "")
    {
        long long start = clockUs_;
        clockUs_ += durationUs;
        // Fields go in a fixed order, and pid is left out while pid_ is negative. extra is pasted
        // in unescaped between status and start_us, so it must begin with a comma.
        text += "{\"time\":\"" + time(clockUs_) + "\",\"seq\":" + std::to_string(++seq_) +
                (pid_ < 0 ? std::string() : ",\"pid\":" + std::to_string(pid_)) + ",\"thread\":" + std::to_string(thread_) + ",\"op\":\"" + op + "\",\"in\":" + in +
                ",\"out\":" + out + ",\"status\":" + std::to_string(status) + extra +
                ",\"start_us\":" + std::to_string(start) + ",\"duration_us\":" + std::to_string(durationUs) + "}\n";
        return *this;
    }

    /* rsnrpz_init and, when it succeeds, the six set-up calls. */
    TraceScript &open(long long session, long long status = 0, long long averagingStatus = 0)
    {
        // A failed init gets an empty "out" and no set-up calls, so each failing open adds exactly
        // one record.
        call("rsnrpz_init", "{\"resource\":\"USB::0x0aad::0x000c::*\",\"id_query\":1,\"reset\":1}",
             status < 0 ? "{}" : "{\"session\":" + std::to_string(session) + "}", status, 84);
        if (status < 0)
            return *this;
        std::string s = "{\"session\":" + std::to_string(session);
        call("rsnrpz_revision_query", s + "}", "{\"driver_revision\":\"3.4\",\"firmware_revision\":\"1.0\"}");
        call("rsnrpz_chan_reset", s + ",\"channel\":1}");
        call("rsnrpz_chan_mode", s + ",\"channel\":1,\"mode\":3}");
        call("rsnrpz_chan_setContAvBufferSize", s + ",\"channel\":1,\"buffer_size\":4}");
        call("rsnrpz_trigger_setCount", s + ",\"channel\":1,\"count\":4}");
        call("rsnrpz_avg_setEnabled", s + ",\"channel\":1,\"enabled\":0}", "{}", averagingStatus);
        return *this;
    }

    TraceScript &initiate(long long session, long long status = 0)
    {
        return call("rsnrpz_chan_initiate", channel(session), "{}", status);
    }

    /* A poll; an incomplete one is followed by the plug-in's 50 ms pause. */
    TraceScript &poll(long long session, bool complete, long long status = 0)
    {
        // A failing poll still adds the 50 ms pause when complete is false, as FailedPolls relies
        // on.
        call("rsnrpz_chan_isMeasurementComplete", channel(session),
             status < 0 ? "{}" : std::string("{\"complete\":") + (complete ? "1}" : "0}"), status);
        if (!complete)
            clockUs_ += 50000;
        return *this;
    }

    TraceScript &fetch(long long session, long long status = 0, long long durationUs = 300)
    {
        std::string in = "{\"session\":" + std::to_string(session) + ",\"channel\":1,\"count\":4}";
        // The trailing null is deliberate output data; the summary must accept a null inside
        // "values".
        std::string out = status < 0 ? "{}" : "{\"read_count\":4,\"values\":[1e-5,1e-5,1.01e-5,null]}";
        return call("rsnrpz_meass_fetchBufferMeasurement", in, out, status, durationUs);
    }

    /* A whole reading: polls until the last one completes, then the fetch. */
    TraceScript &reading(long long session, int polls, long long fetchStatus = 0, long long fetchUs = 300)
    {
        // Produces 2 + polls records. With 3 polls, the first two are incomplete and each adds 100
        // us plus a 50 ms pause. Initiate start to fetch end is then 100 + 2×50100 + 100 + 300 =
        // 100700 us, the 100.700 ms median the healthy case expects.
        initiate(session);
        for (int i = 1; i <= polls; ++i)
            poll(session, i == polls);
        return fetch(session, fetchStatus, fetchUs);
    }

    /* What the plug-in asks after a failure. */
    TraceScript &errorMessage(long long session, long long status, const std::string &message)
    {
        return call("rsnrpz_error_message",
                    "{\"session\":" + std::to_string(session) + ",\"status_code\":" + std::to_string(status) + "}",
                    "{\"message\":\"" + message + "\"}");
    }

    /* Records the tracer wrote but that did not reach the file. */
    TraceScript &lose(int records)
    {
        // Skips seq numbers without writing anything, so the parser sees a jump. For example,
        // after seven open records, lose(1) makes the next record seq 9, and seq 8 is reported
        // lost.
        seq_ += records;
        return *this;
    }

    // Public so a scenario can append raw text after the scripted records, as NoteAndCutLine does.
    std::string text;

private:
    static std::string channel(long long session)
    {
        return "{\"session\":" + std::to_string(session) + ",\"channel\":1}";
    }

    /* From 2026-12-11T16:21:00Z on. */
    static std::string time(long long us)
    {
        // Only the time of day moves with the clock. Whole seconds are added to a fixed start and
        // the remainder is kept as six digits, so 1084 us becomes second 0, fraction .001084.
        long long seconds = 16 * 3600 + 21 * 60 + us / 1000000;
        char text[40];
        std::snprintf(text, sizeof text, "2026-12-11T%02lld:%02lld:%02lld.%06lldZ", seconds / 3600,
                      seconds / 60 % 60, seconds % 60, us % 1000000);
        return text;
    }

    // Pre-incremented in call, so the first record is seq 1.
    long long seq_ = 0;
    long long pid_ = -1;
    long long thread_ = 4242;
    // Starts at 1000 us, not zero, so the first record's time has a non-zero fraction that tests
    // can match exactly.
    long long clockUs_ = 1000;
};

std::string HealthyRun()
{
    const long long session = 2863464449;
    // 7 open records, plus 5 + 5 for the two 3-poll readings, plus 6 for the 4-poll one, gives the
    // 23 calls and 10 polls the healthy case checks. The last fetch's 80 ms makes it the slowest
    // call.
    return TraceScript().open(session).reading(session, 3).reading(session, 3).reading(session, 4, 0, 80000).text;
}

std::string PulledSensor()
{
    TraceScript t;
    t.open(1).reading(1, 2);
    t.initiate(1).poll(1, true).fetch(1, SensorRemoved);
    t.errorMessage(1, SensorRemoved, "Sensor \\\"NRP-Z11\\\" removed");
    t.open(0, SensorNotFound).errorMessage(0, SensorNotFound, "Sensor not found");
    t.open(0, SensorNotFound).errorMessage(0, SensorNotFound, "Sensor not found");
    t.open(0, SensorUnusable);
    // A second session opens after the failures and reads once, so the summary counts 5 opens, 3
    // failed, and 3 readings.
    t.open(2).reading(2, 2);
    return t.text;
}

std::string FailedPolls()
{
    TraceScript t;
    t.open(1).initiate(1);
    for (int i = 0; i < 3; ++i)
        t.poll(1, false, SensorRemoved).errorMessage(1, SensorRemoved, "Sensor removed");
    // The reading left without a fetch is counted as one after 3 failed polls. The new initiate
    // starts a second reading that ends in a fetch.
    return t.reading(1, 2).text;
}

std::string TimeOutThenUnfinished()
{
    TraceScript t;
    t.open(1).initiate(1);
    // Exactly 200 incomplete polls, then a fresh initiate. The first reading is reported as timed
    // out after 200 polls, and the last one, which has no fetch before the trace ends, as
    // unfinished.
    for (int i = 0; i < 200; ++i)
        t.poll(1, false);
    t.initiate(1).poll(1, false).poll(1, false);
    return t.text;
}

std::string Warnings()
{
    TraceScript t;
    t.open(1, 0, AveragingWarning);
    t.call("rsnrpz_revision_query", "{\"session\":1}", "{}", SensorNotFound);
    t.initiate(1).poll(1, false, AveragingWarning).poll(1, true).fetch(1);
    return t.text;
}

std::string LostRecords()
{
    TraceScript t;
    t.open(1);
    // Seq runs 1–7, skips 8, runs 9–12, skips 13–14, then 15–18: 15 calls and 3 lost records in
    // two gaps.
    t.lose(1).reading(1, 2).lose(2).reading(1, 2);
    return t.text;
}

/* Two threads reading the one session at once, their calls interleaved;
 * the second thread's fetch is written before the first thread's, which
 * was numbered first. */
std::string TwoThreads()
{
    TraceScript t;
    t.open(1);
    // Thread 4242 makes the open and the first initiate, and 4243 a second initiate on the same
    // session. The summary must keep the readings apart by thread: 4242 ends with 2 polls and 4243
    // with 3, giving a median of 2.5.
    t.initiate(1).thread(4243).initiate(1);
    t.thread(4242).poll(1, false).thread(4243).poll(1, false);
    t.thread(4242).poll(1, true).thread(4243).poll(1, false).poll(1, true);
    t.thread(4242).fetch(1).thread(4243).fetch(1);
    std::vector<std::string> lines;
    std::istringstream in(t.text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    // The last two lines are the fetches of 4242 (seq 15) and 4243 (seq 16). Swapping them writes
    // seq 16 before 15, which must not be counted as a loss or a new run.
    std::swap(lines[lines.size() - 1], lines[lines.size() - 2]);
    std::string text;
    for (const std::string &line : lines)
        text += line;
    return text;
}

std::string NoteAndCutLine()
{
    TraceScript t;
    t.call("rsnrpz_init", "{\"resource\":\"USB::0x0aad::0x000c::*\",\"id_query\":1,\"reset\":1}", "{}", SensorNotFound,
           10, ",\"note\":\"cannot load /opt/rs/librsnrpz.so: no such file\"");
    t.call("rsnrpz_init", "{\"resource\":\"USB::0x0aad::0x000c::*\",\"id_query\":1,\"reset\":1}", "{}", SensorNotFound,
           10, ",\"note\":\"cannot load /opt/rs/librsnrpz.so: no such file\"");
    return t.text + "{\"time\":\"2026-12-11T16:21:00.00";
}

/* Written on Windows: a byte-order mark and CR LF line ends. */
std::string WindowsLineEnds(const std::string &trace)
{
    std::string text = "\xef\xbb\xbf";
    for (char c : trace)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return text;
}

/* Whole lines of output, each ending in a newline. */
std::string Lines(std::initializer_list<const char *> lines)
{
    std::string text;
    // Each entry gets a newline, including the last, so a block of lines matches only where it
    // ends at a line end in the summary.
    for (const char *line : lines)
        text += std::string(line) + "\n";
    return text;
}

struct SummaryCase {
    const char *name;
    std::string trace;
    // Substrings the summary must contain; they are checked one by one, not in order and not as
    // the whole text.
    std::vector<std::string> says;
};

// The text summary of the case's trace holds every line it says.
void ExpectSummarySays(const SummaryCase &c)
{
    SCOPED_TRACE(c.name);
    TraceSummary summary;
    std::string error;
    // ASSERT returns from this helper only, so a parse failure ends this case while the caller
    // goes on to the next.
    ASSERT_TRUE(TraceLogParse("run.jsonl", c.trace, summary, error)) << error;
    std::string text = TraceSummaryText(summary);
    for (const std::string &expected : c.says)
        EXPECT_NE(text.find(expected), std::string::npos) << "missing:\n" << expected << "\nin:\n" << text;
}

// Column widths in the expected rows are exact, so any change to the table layout must be matched
// here.
TEST(TraceLogTest, SummarySaysWhatHappened)
{
    const SummaryCase cases[] = {
        {"healthy readings", HealthyRun(),
         {"span       2026-12-11T16:21:00.001084Z to 2026-12-11T16:21:00.", "calls      23\n", "lost       none\n",
          "threads    1: 4242 (23 calls)\n",
          "rsnrpz_init                                 1       0         0       84 us       84 us\n",
          "rsnrpz_chan_isMeasurementComplete          10       0         0      100 us      100 us\n",
          "statuses other than 0: none\n", "readings   3: 3 with a fetch\n",
          "  polls    median 3, maximum 4 (readings with a fetch)\n",
          "  duration median 100.700 ms, maximum 230.500 ms (initiate start to fetch end)\n",
          "opens      1: 0 failed\n",
          Lines({"slowest calls", "   80.000 ms  rsnrpz_meass_fetchBufferMeasurement  line 23, seq 23, thread 4242",
                 "      300 us  rsnrpz_meass_fetchBufferMeasurement  line 12, seq 12, thread 4242"})}},
        {"a pulled sensor", PulledSensor(),
         {"rsnrpz_init                                 5       3         0",
          "rsnrpz_meass_fetchBufferMeasurement         3       1         0",
          Lines({"statuses other than 0", "  -1073807343 (0xBFFF0011): 2 calls (rsnrpz_init 2), first at line 16",
                 "    \"Sensor not found\"",
                 "  -1073807194 (0xBFFF00A6): 1 call (rsnrpz_meass_fetchBufferMeasurement 1), first at line 14",
                 "    \"Sensor \\\"NRP-Z11\\\" removed\"",
                 "  -1073807339 (0xBFFF0015): 1 call (rsnrpz_init 1), first at line 20",
                 "    (no text in the trace)"}),
          "readings   3: 3 with a fetch (1 failed)\n", "opens      5: 3 failed\n"}},
        {"failed polls", FailedPolls(),
         {"rsnrpz_chan_isMeasurementComplete           5       3         0",
          Lines({"  -1073807194 (0xBFFF00A6): 3 calls (rsnrpz_chan_isMeasurementComplete 3), first at line 9",
                 "    \"Sensor removed\""}),
          "readings   2: 1 with a fetch, 1 without (1 after 3 failed polls)\n",
          "  polls    median 2, maximum 2 (readings with a fetch)\n"}},
        {"a time-out, then a reading the trace ends in", TimeOutThenUnfinished(),
         {"readings   2: 0 with a fetch, 2 without (1 timed out after 200 polls, 1 unfinished)\n",
          "opens      1: 0 failed\n"}},
        {"warnings come after errors", Warnings(),
         {"rsnrpz_avg_setEnabled                       1       0         1",
          "rsnrpz_chan_isMeasurementComplete           2       0         1",
          Lines({"statuses other than 0",
                 "  -1073807343 (0xBFFF0011): 1 call (rsnrpz_revision_query 1), first at line 8",
                 "    (no text in the trace)",
                 "  1073479937 (0x3FFC0101): 2 calls (rsnrpz_avg_setEnabled 1, rsnrpz_chan_isMeasurementComplete 1), "
                 "first at line 7"}),
          "readings   1: 1 with a fetch\n"}},
        {"lost records", LostRecords(),
         {"calls      15\n", "lost       3 records: seq 8, seq 13 to 14\n", "readings   2: 2 with a fetch\n"}},
        {"two threads, written out of order", TwoThreads(),
         {"calls      16\n", "lost       none\n", "threads    2: 4242 (11 calls), 4243 (5 calls)\n",
          "readings   2: 2 with a fetch\n", "  polls    median 2.5, maximum 3 (readings with a fetch)\n"}},
        {"two runs in one file", HealthyRun() + HealthyRun(),
         {"calls      46 in 2 runs (seq started again)\n", "lost       none\n", "readings   6: 6 with a fetch\n"}},
        {"written on Windows", WindowsLineEnds(HealthyRun()),
         {"calls      23\n", "lost       none\n", "readings   3: 3 with a fetch\n"}},
        {"a note, and a last line cut short", NoteAndCutLine(),
         {"calls      2\n", "cut short  line 3 ends in the middle of a record; left out\n",
          Lines({"notes from the tracer",
                 "  2 x \"cannot load /opt/rs/librsnrpz.so: no such file\" (first at line 1)"}),
          "readings   none\n", "opens      2: 2 failed\n"}},
    };
    for (const SummaryCase &c : cases)
        ExpectSummarySays(c);
}

TEST(TraceLogTest, JsonFormReadsBackWithTheSameFigures)
{
    TraceSummary summary;
    std::string error;
    // A second run follows, its first records lost.
    std::string trace = PulledSensor() + TraceScript().lose(4).open(3).text;
    ASSERT_TRUE(TraceLogParse("run.jsonl", trace, summary, error)) << error;
    JsonValue json;
    std::string jsonText = TraceSummaryJson(summary);
    ASSERT_TRUE(JsonRead(jsonText, json, error)) << error << "\n" << jsonText;
    ASSERT_EQ(jsonText.back(), '\n');

    EXPECT_EQ(json.find("file")->text, "run.jsonl");
    EXPECT_EQ(json.find("calls")->number, 38.0);
    EXPECT_EQ(json.find("first_time")->text, "2026-12-11T16:21:00.001084Z");
    EXPECT_GT(json.find("span_s")->number, 0.0);
    EXPECT_EQ(json.find("runs")->number, 2.0);
    EXPECT_EQ(json.find("lost")->number, 4.0);
    const JsonValue &gap = json.find("gaps")->items.at(0);
    EXPECT_EQ(gap.find("run")->number, 2.0);
    EXPECT_EQ(gap.find("from")->number, 1.0);
    EXPECT_EQ(gap.find("to")->number, 4.0);
    EXPECT_TRUE(json.find("cut_line")->isNull());

    const std::vector<JsonValue> &operations = json.find("operations")->items;
    // One entry per known operation, in the order TraceOperationNames gives, whether or not the
    // trace used it.
    ASSERT_EQ(operations.size(), TraceOperationNames().size());
    for (std::size_t i = 0; i < operations.size(); ++i)
        EXPECT_EQ(operations[i].find("op")->text, TraceOperationNames()[i]);
    // The first operation gathers 5 inits from the first run and 1 from the second, with the 3
    // failures; each init takes 84 us.
    EXPECT_EQ(operations[0].find("calls")->number, 6.0);
    EXPECT_EQ(operations[0].find("errors")->number, 3.0);
    EXPECT_EQ(operations[0].find("median_us")->number, 84.0);
    EXPECT_TRUE(operations[1].find("median_us")->isNumber());

    // The removed-sensor status is expected second in the JSON list. Its message keeps the quotes
    // that are escaped in the trace, and the unusable status after it has null text.
    const JsonValue &status = json.find("statuses")->items.at(1);
    EXPECT_EQ(status.find("status")->number, static_cast<double>(SensorRemoved));
    EXPECT_EQ(status.find("hex")->text, "0xBFFF00A6");
    EXPECT_EQ(status.find("ops")->find("rsnrpz_meass_fetchBufferMeasurement")->number, 1.0);
    EXPECT_EQ(status.find("text")->text, "Sensor \"NRP-Z11\" removed");
    EXPECT_TRUE(json.find("statuses")->items.at(2).find("text")->isNull());

    const JsonValue *readings = json.find("readings");
    EXPECT_EQ(readings->find("count")->number, 3.0);
    EXPECT_EQ(readings->find("fetch_failed")->number, 1.0);
    // The readings with a fetch took 2, 1 and 2 polls, so the median is 2. The second run has no
    // readings.
    EXPECT_EQ(readings->find("polls_median")->number, 2.0);
    EXPECT_EQ(json.find("opens")->find("failed")->number, 3.0);
    EXPECT_EQ(json.find("slowest")->items.size(), 5u);
    EXPECT_EQ(json.find("slowest")->items.at(0).find("thread")->number, 4242.0);

    // Figures that do not exist are null, never "nan".
    ASSERT_TRUE(TraceLogParse("t", TimeOutThenUnfinished(), summary, error)) << error;
    ASSERT_TRUE(JsonRead(TraceSummaryJson(summary), json, error)) << error;
    EXPECT_TRUE(json.find("readings")->find("polls_median")->isNull());
    EXPECT_TRUE(json.find("readings")->find("duration_max_us")->isNull());
}

/* Lines of several traces, taken in turn: processes writing one file. */
std::string Interleaved(const std::vector<std::string> &traces)
{
    // Reserved so the istringstreams, which cannot be copied, are built in place.
    std::vector<std::istringstream> ins;
    ins.reserve(traces.size());
    for (const std::string &trace : traces)
        ins.emplace_back(trace);
    std::string text;
    // Each round takes one line from each trace that still has one. Shorter traces drop out, and
    // the loop stops after a round that yields nothing.
    for (bool any = true; any;) {
        any = false;
        for (std::istringstream &in : ins) {
            std::string line;
            if (std::getline(in, line)) {
                text += line + "\n";
                any = true;
            }
        }
    }
    return text;
}

TEST(TraceLogTest, ProcessesWritingOneTraceAreSummedApartAndTogether)
{
    std::vector<std::string> traces;
    for (long long pid : {3101, 3102, 3103}) {
        TraceScript t;
        t.pid(pid).open(pid);
        for (int i = 0; i < 40; ++i)
            t.reading(pid, 2);
        traces.push_back(t.text);
    }
    TraceSummary summary;
    std::string error;
    ASSERT_TRUE(TraceLogParse("three.jsonl", Interleaved(traces), summary, error)) << error;
    EXPECT_EQ(summary.runs, 3);
    EXPECT_EQ(summary.lost, 0);
    EXPECT_EQ(summary.readings.count, 120);
    EXPECT_EQ(summary.readings.fetched, 120);
    ASSERT_EQ(summary.processes.size(), 3u);
    for (const TraceProcessSummary &process : summary.processes) {
        EXPECT_TRUE(process.known);
        // 7 open records plus 40 readings of initiate, two polls and fetch make 167 per process.
        // Seq counts on each process's own, so interleaving causes no gaps and each process is one
        // run.
        EXPECT_EQ(process.calls, 7 + 40 * 4);
        EXPECT_EQ(process.runs, 1);
        EXPECT_EQ(process.readings, 40);
        EXPECT_EQ(process.fetched, 40);
    }
    std::string text = TraceSummaryText(summary);
    EXPECT_NE(text.find("processes  3: 3101 (167 calls, 40 readings, 40 fetched), 3102"), std::string::npos) << text;

    // A record lost in one process is that process's gap, named by pid.
    TraceScript lossy;
    // Process 3104 skips seq 8 and 9 after its open. The gap is named by its pid and reported as
    // run 2, the run after process 3101's.
    lossy.pid(3104).open(9).lose(2).reading(9, 2);
    ASSERT_TRUE(TraceLogParse("t", Interleaved({traces[0], lossy.text}), summary, error)) << error;
    EXPECT_EQ(summary.lost, 2);
    ASSERT_EQ(summary.gaps.size(), 1u);
    EXPECT_EQ(summary.gaps[0].process, 3104);
    EXPECT_NE(TraceSummaryText(summary).find("lost       2 records: pid 3104 run 2 seq 8 to 9"), std::string::npos)
        << TraceSummaryText(summary);
    JsonValue json;
    ASSERT_TRUE(JsonRead(TraceSummaryJson(summary), json, error)) << error;
    EXPECT_EQ(json.find("processes")->items.size(), 2u);
    EXPECT_EQ(json.find("gaps")->items.at(0).find("pid")->number, 3104.0);
}

std::string Unreplayable(const std::string &in, const std::string &out)
{
    TraceScript t;
    t.open(7).initiate(7);
    t.call("rsnrpz_chan_isMeasurementComplete", in, out);
    return t.fetch(7).text;
}

TEST(TraceLogTest, SaysWhetherTheSimulatedSensorCanReplayIt)
{
    std::vector<std::string> processes;
    for (long long pid : {3101, 3102}) {
        TraceScript t;
        t.pid(pid).open(pid).reading(pid, 2).reading(pid, 1);
        processes.push_back(t.text);
    }
    const SummaryCase cases[] = {
        {"one run", HealthyRun(), {"replay     yes: 3 readings\n"}},
        {"two runs: the first is replayed", HealthyRun() + PulledSensor(), {"replay     yes: 3 readings in its first run of 2\n"}},
        {"several processes: the first is replayed", Interleaved(processes),
         {"replay     yes: process 3101's 2 readings (the first of 2 processes; RSNRPZ_SIM_REPLAY_PID picks another)\n"}},
        {"a last line cut short", NoteAndCutLine(),
         {"replay     yes: 0 readings; line 3 is cut short: a replay that gets there fails\n"}},
        {"an input missing", Unreplayable("{\"session\":7}", "{\"complete\":1}"),
         {"replay     no: line 9: rsnrpz_chan_isMeasurementComplete without \"channel\" in \"in\"\n"}},
        {"an output the driver cannot give", Unreplayable("{\"session\":7,\"channel\":1}", "{\"complete\":true}"),
         {"replay     no: line 9: \"complete\" in \"out\" of rsnrpz_chan_isMeasurementComplete is not what the driver "
          "gives\n"}},
    };
    for (const SummaryCase &c : cases)
        ExpectSummarySays(c);

    TraceSummary summary;
    std::string error;
    ASSERT_TRUE(TraceLogParse("t", Unreplayable("{}", "{}") + Unreplayable("{}", "{}"), summary, error)) << error;
    JsonValue json;
    ASSERT_TRUE(JsonRead(TraceSummaryJson(summary), json, error)) << error;
    const JsonValue *replay = json.find("replay");
    ASSERT_NE(replay, nullptr);
    EXPECT_FALSE(replay->find("replayable")->boolean);
    EXPECT_EQ(replay->find("unreplayable")->number, 2.0) << "one in each run";
    EXPECT_EQ(replay->find("first_unreplayable_line")->number, 9.0);
    EXPECT_EQ(replay->find("why")->text, "rsnrpz_chan_isMeasurementComplete without \"session\" in \"in\"");
}

struct SpanCase {
    const char *first;
    const char *last;
    const char *span; /* as the JSON summary writes it */
};

/* The calendar counted right across leap days, century years and month
 * ends, to the microsecond. */
TEST(TraceLogTest, TheSpanIsExactAcrossTheCalendar)
{
    const SpanCase cases[] = {
        {"2000-02-28T23:59:59.500000Z", "2000-03-01T00:00:00.250000Z", "86400.750000"},
        {"2100-02-28T12:00:00.000000Z", "2100-03-01T12:00:00.000000Z", "86400.000000"},
        {"2026-01-31T23:59:59.999999Z", "2026-02-01T00:00:00.000001Z", "0.000002"},
        {"2026-12-31T23:00:00.000000Z", "2027-01-01T01:00:00.000000Z", "7200.000000"},
        {"2024-02-29T00:00:00.000000Z", "2025-03-01T00:00:00.000000Z", "31622400.000000"},
    };
    for (const SpanCase &c : cases) {
        SCOPED_TRACE(c.first);
        std::string trace;
        for (const char *time : {c.first, c.last}) {
            // Static, so it keeps counting across cases. Each case adds exactly two records, so
            // the first always gets seq 2 and the second seq 1, and the span must come from the
            // times alone.
            static int seq = 0;
            trace += std::string("{\"time\":\"") + time + "\",\"seq\":" + std::to_string(++seq % 2 + 1) +
                     ",\"op\":\"rsnrpz_chan_reset\",\"status\":0}\n";
        }
        TraceSummary summary;
        std::string error;
        ASSERT_TRUE(TraceLogParse("t", trace, summary, error)) << error;
        std::string json = TraceSummaryJson(summary);
        EXPECT_NE(json.find(std::string("\"span_s\":") + c.span + ","), std::string::npos) << json;
    }
}

TEST(TraceLogTest, TheTableWidensToItsWidestValue)
{
    TraceScript t;
    // 123456789012345678 us is 123456789012.345678 s, printed to three places as 123456789012.346
    // s. This is far wider than any normal value, so every column must widen to it.
    t.open(1).call("rsnrpz_chan_initiate", "{\"session\":1,\"channel\":1}", "{}", 0, 123456789012345678LL);
    TraceSummary summary;
    std::string error;
    ASSERT_TRUE(TraceLogParse("t", t.text, summary, error)) << error;
    std::string text = TraceSummaryText(summary);
    std::size_t start = text.find("operation ");
    ASSERT_NE(start, std::string::npos) << text;
    std::istringstream table(text.substr(start));
    std::size_t width = 0;
    int rows = 0;
    // Reads from the table's header to the first empty line. Every row must be as long as the
    // header, and 12 rows are expected in all.
    for (std::string row; std::getline(table, row) && !row.empty(); ++rows) {
        if (width == 0)
            width = row.size();
        EXPECT_EQ(row.size(), width) << row;
    }
    EXPECT_EQ(rows, 12);
    EXPECT_NE(text.find("123456789012.346 s"), std::string::npos) << text;
}


/* A file in a folder of its own, removed at the end. */
class TraceFileTest : public ScratchTest {
protected:
    /* powermeter trace ARGUMENTS: the exit code, stdout and stderr. */
    static int run(const std::vector<std::string> &arguments, std::string &out, std::string &err)
    {
        // The pointers stay valid because they point into arguments, which outlives the call.
        std::vector<const char *> argv = {"powermeter", "trace"};
        for (const std::string &argument : arguments)
            argv.push_back(argument.c_str());
        std::ostringstream errors;
        // stderr is swapped at the stream level and stdout by StdoutCapture. Both are restored
        // before returning, so a failing expectation is still reported normally.
        std::streambuf *saved = std::cerr.rdbuf(errors.rdbuf());
        StdoutCapture capture;
        std::string failure;
        EXPECT_TRUE(capture.open(failure)) << failure;
        capture.begin();
        int exitCode = CommandLineRun(static_cast<int>(argv.size()), argv.data());
        capture.end();
        out = std::string(capture.take());
        std::cerr.rdbuf(saved);
        err = errors.str();
        return exitCode;
    }
};

struct RefusalCase {
    const char *file;
    const char *text; /* nullptr: written below, or no such file */
    const char *says; /* after "powermeter: <path>"; "cannot read" cases say why after the path */
};

TEST_F(TraceFileTest, RefusesWhatIsNoTraceNamingTheFirstBadLine)
{
    const std::string good = TraceScript().open(1).text;
    // Missing its closing brace; each entry below completes it with a different field left out or
    // made invalid.
    const std::string record = "{\"time\":\"2026-12-11T16:21:47.123456Z\",\"thread\":1,\"in\":{},\"out\":{}";
    const RefusalCase cases[] = {
        {"run.csv", "index,time_s,dbm\n1,0.162,-20.003\n",
         " line 1 is not a trace record: not a JSON object (not a value at column 1)\n"},
        {"array.jsonl", "[1,2]\n", " line 1 is not a trace record: not a JSON object\n"},
        {"run.jsonl", "{\"type\":\"reading\",\"index\":1,\"time_s\":0.162,\"dbm\":-20.003,\"status\":\"ok\"}\n",
         " line 1 is not a trace record: no \"op\"\n"},
        {"no-seq.jsonl", nullptr, " line 8 is not a trace record: no \"seq\"\n"},
        {"no-status.jsonl", nullptr, " line 8 is not a trace record: no \"status\"\n"},
        {"unknown-op.jsonl", nullptr, " line 8 is not a trace record: unknown \"op\" \"rsnrpz_close\"\n"},
        {"seq-zero.jsonl", nullptr, " line 8 is not a trace record: \"seq\" is not a whole number from 1\n"},
        {"broken.jsonl", nullptr,
         " line 8 is not a trace record: not a JSON object (expected ',' or '}' at column 19)\n"},
        {"cut.jsonl", "{\"time\":\"2026-12-11T16:21:47.123456Z\",\"se",
         " line 1 is not a trace record: not a JSON object (unterminated string at column 42)\n"},
        {"empty.jsonl", "", " is empty: not a trace\n"},
        {"blank.jsonl", "\n  \n\r\n", " holds no trace records\n"},
        {"missing.jsonl", nullptr, ": No such file or directory\n"},
        {"folder.jsonl", nullptr, ": it is a folder\n"},
    };
    const std::map<std::string, std::string> lastLines = {
        {"no-seq.jsonl", record + ",\"op\":\"rsnrpz_chan_initiate\",\"status\":0}\n"},
        {"no-status.jsonl", record + ",\"op\":\"rsnrpz_chan_initiate\",\"seq\":8}\n"},
        {"unknown-op.jsonl", record + ",\"op\":\"rsnrpz_close\",\"seq\":8,\"status\":0}\n"},
        {"seq-zero.jsonl", record + ",\"op\":\"rsnrpz_chan_initiate\",\"seq\":0,\"status\":0}\n"},
        {"broken.jsonl", "{\"seq\":8,\"op\":\"x\" \"status\":0}\n"},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = Utf8FromPath(scratch / c.file);
        auto last = lastLines.find(c.file);
        // Three ways to prepare a file: given text, good records plus one bad line, or a folder.
        // The "missing" case creates nothing.
        if (c.text != nullptr)
            write(c.file, c.text);
        else if (last != lastLines.end())
            write(c.file, good + last->second);
        else if (std::string(c.file) == "folder.jsonl")
            fs::create_directory(path);
        std::string out;
        std::string err;
        EXPECT_EQ(run({path}, out, err), ExitUsage);
        EXPECT_EQ(out, "");
        // Only files whose text is neither given nor built, the missing one and the folder, are
        // reported as "cannot read" with the system's reason.
        bool unreadable = c.text == nullptr && last == lastLines.end();
        EXPECT_EQ(err, "powermeter: " + std::string(unreadable ? "cannot read " : "") + path + c.says);
    }
}

TEST_F(TraceFileTest, PrintsTheSummaryAsTextOrJson)
{
    std::string path = write("run.jsonl", PulledSensor());
    std::string out;
    std::string err;
    EXPECT_EQ(run({path}, out, err), ExitSuccess) << err;
    EXPECT_EQ(err, "");
    // rfind from position 0 is a starts-with test: the text form begins by naming the file.
    EXPECT_EQ(out.rfind("trace      " + path + "\n", 0), 0u) << out;
    EXPECT_NE(out.find("\"Sensor not found\""), std::string::npos) << out;

    EXPECT_EQ(run({path, "--format", "json"}, out, err), ExitSuccess) << err;
    JsonValue json;
    ASSERT_TRUE(JsonRead(out, json, err)) << err << "\n" << out;
    EXPECT_EQ(json.find("file")->text, path);
    EXPECT_EQ(json.find("opens")->find("failed")->number, 3.0);
}

/* A summary that cannot be written is a failure of its own, not success. */
TEST_F(TraceFileTest, AFailedWriteEndsWithExitFive)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs /dev/full";
#else
    std::string path = write("run.jsonl", HealthyRun());
    // Flushed first so output buffered by earlier tests is not written into the full device.
    std::fflush(stdout);
    int full = open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full";
    int saved = dup(1);
    // Writes to /dev/full fail with "No space left on device", so the summary cannot be written.
    // The saved descriptor restores stdout afterwards.
    dup2(full, 1);
    std::ostringstream errors;
    std::streambuf *savedErr = std::cerr.rdbuf(errors.rdbuf());
    const char *argv[] = {"powermeter", "trace", path.c_str()};
    int exitCode = CommandLineRun(3, argv);
    std::cerr.rdbuf(savedErr);
    dup2(saved, 1);
    close(saved);
    close(full);
    // Clears the error flag the failed writes left on stdout, so later tests do not see it.
    std::clearerr(stdout);
    EXPECT_EQ(exitCode, ExitOutputFailed);
    EXPECT_EQ(errors.str(), "powermeter: cannot write to standard output: No space left on device\n");
#endif
}

} // namespace
