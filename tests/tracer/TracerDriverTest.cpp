// The tracer called directly, as the plug-in calls its driver, over the
// simulated sensor: what comes back is the sensor's, and every call leaves
// its record.
#include "AllocationCounter.h"
#include "Environment.h"
#include "RsnrpzTracer.h"
#include "SimulatedSensor.h"
#include "TextPattern.h"
#include "TraceRecords.h"
#include "rsnrpz.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Passed to every rsnrpz_init call and written back unchanged into its record's "in"; the shape
// test escapes its '*'.
const char Resource[] = "USB::0x0aad::0x000c::*";

// Every test calls the tracer as its driver, with the simulated sensor behind it and the trace
// going to this process's file. start marks where this test's records begin, because earlier tests
// in the process wrote to the same file.
class TracerDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnvironmentSimulatedSensor("1");
        EnvironmentSet(TRACER_ENV_DRIVER, TRACER_SIMULATED_DRIVER);
        EnvironmentSet(TRACER_ENV_FILE, trace.string().c_str());
        // Taken after the variables are set and before any call, so records() returns only this
        // test's lines.
        start = TraceFileSize(trace);
    }

    // The records of this test's calls.
    std::vector<TraceLine> records() const { return TraceLinesFrom(trace, start); }

    // Uses EXPECT, not ASSERT, so a failed open returns session 0 and the test continues.
    RsnrpzSession open()
    {
        RsnrpzSession session = 0;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
        return session;
    }

    const std::filesystem::path trace = TraceFileOfThisProcess();
    std::uintmax_t start = 0;
};

// "op" to "status" of a record, as it must appear in its line, with
// "session":S standing for the session.
std::string Middle(const char *op, const std::string &in, const std::string &out, RsnrpzStatus status,
                   RsnrpzSession session)
{
    // The expected text runs from "op" up to the "start_us" key, leaving out time, seq, pid,
    // thread and the timing values, which differ on every run.
    std::string text = std::string("\"op\":\"") + op + "\",\"in\":" + in + ",\"out\":" + out +
                       ",\"status\":" + std::to_string(status) + ",\"start_us\":";
    const std::string placeholder = "\"session\":S";
    for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
        text.replace(at + placeholder.size() - 1, 1, std::to_string(session));
    return text;
}

TEST_F(TracerDriverTest, RecordsFollowTheCallsWithTheirArgumentsOutputsAndStatuses)
{
    RsnrpzSession session = 0;
    ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
    ASSERT_NE(session, 0u);
    // Zero-initialised buffers that the driver fills; their contents feed the expected revision
    // record below.
    char driverRevision[RSNRPZ_TEXT_LENGTH] = {0};
    char firmwareRevision[RSNRPZ_TEXT_LENGTH] = {0};
    EXPECT_EQ(rsnrpz_revision_query(session, driverRevision, firmwareRevision), 0);
    EXPECT_EQ(rsnrpz_chan_reset(session, 1), 0);
    EXPECT_EQ(rsnrpz_chan_mode(session, 1, 1), 0);
    EXPECT_EQ(rsnrpz_chan_setContAvBufferSize(session, 1, 4), 0);
    EXPECT_EQ(rsnrpz_trigger_setCount(session, 1, 4), 0);
    EXPECT_EQ(rsnrpz_avg_setEnabled(session, 1, 0), 0);
    EXPECT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    RsnrpzBoolean complete = 0;
    EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), 0);
    EXPECT_EQ(complete, 1);
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    int32_t readCount = -1;
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &readCount), 0);
    EXPECT_EQ(readCount, 4);
    // A status the driver refuses with comes back as it is.
    EXPECT_EQ(rsnrpz_chan_mode(session, 2, 1), SimStatusInvalidChannel);
    char message[RSNRPZ_TEXT_LENGTH] = {0};
    EXPECT_EQ(rsnrpz_error_message(session, SimStatusInvalidChannel, message), 0);
    // The driver's message must not be empty; its text goes into the expected record as it came
    // back.
    EXPECT_STRNE(message, "");

    // Built from what the caller received, so the record's "out" must hold exactly those strings.
    const std::string revisions = std::string("{\"driver_revision\":\"") + driverRevision +
                                  "\",\"firmware_revision\":\"" + firmwareRevision + "\"}";
    // One entry per call, in call order; index 9 is the fetch.
    const std::string expected[] = {
        Middle("rsnrpz_init", R"({"resource":"USB::0x0aad::0x000c::*","id_query":1,"reset":1})", R"({"session":S})",
               0, session),
        Middle("rsnrpz_revision_query", R"({"session":S})", revisions, 0, session),
        Middle("rsnrpz_chan_reset", R"({"session":S,"channel":1})", "{}", 0, session),
        Middle("rsnrpz_chan_mode", R"({"session":S,"channel":1,"mode":1})", "{}", 0, session),
        Middle("rsnrpz_chan_setContAvBufferSize", R"({"session":S,"channel":1,"buffer_size":4})", "{}", 0, session),
        Middle("rsnrpz_trigger_setCount", R"({"session":S,"channel":1,"count":4})", "{}", 0, session),
        Middle("rsnrpz_avg_setEnabled", R"({"session":S,"channel":1,"enabled":0})", "{}", 0, session),
        Middle("rsnrpz_chan_initiate", R"({"session":S,"channel":1})", "{}", 0, session),
        Middle("rsnrpz_chan_isMeasurementComplete", R"({"session":S,"channel":1})", R"({"complete":1})", 0, session),
        "", // the fetch, whose values are checked apart
        Middle("rsnrpz_chan_mode", R"({"session":S,"channel":2,"mode":1})", "{}", SimStatusInvalidChannel, session),
        Middle("rsnrpz_error_message", R"({"session":S,"status_code":)" + std::to_string(SimStatusInvalidChannel) + "}",
               std::string("{\"message\":\"") + message + "\"}", 0, session),
    };
    std::vector<TraceLine> lines = records();
    // Twelve records, one per call, the refused mode call included.
    ASSERT_EQ(lines.size(), std::size(expected));

    // TraceMemberNames keeps member order, so this checks the key order as well as the keys.
    const std::vector<std::string> keys = {"time", "seq", "pid", "thread", "op", "in", "out", "status", "start_us",
                                           "duration_us"};
    const char utc[] = "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{6}Z";
    // Seq is checked against the first record: if it is 41, record 3 must be 44.
    const double firstSeq = lines[0].record.find("seq")->number;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const JsonValue &record = lines[i].record;
        if (!expected[i].empty()) {
            EXPECT_NE(lines[i].text.find(expected[i]), std::string::npos) << lines[i].text << "\nlacks\n" << expected[i];
        }
        EXPECT_EQ(TraceMemberNames(record), keys) << lines[i].text;
        EXPECT_TRUE(PatternMatches(record.find("time")->text, utc)) << lines[i].text;
        EXPECT_EQ(record.find("seq")->number, firstSeq + static_cast<double>(i));
        EXPECT_EQ(record.find("thread")->number, static_cast<double>(TraceThisThreadId()));
        EXPECT_GE(record.find("duration_us")->number, 0.0);
        if (i > 0) {
            const JsonValue &before = lines[i - 1].record;
            // The calls run one after another, so each starts no earlier than the previous one's
            // start plus its duration.
            EXPECT_GE(record.find("start_us")->number,
                      before.find("start_us")->number + before.find("duration_us")->number);
            // Timestamps are fixed-width ISO text, so comparing them as strings orders them by
            // time.
            EXPECT_GE(record.find("time")->text, before.find("time")->text);
        }
    }

    const JsonValue &fetch = lines[9].record;
    EXPECT_EQ(fetch.find("op")->text, "rsnrpz_meass_fetchBufferMeasurement");
    EXPECT_EQ(TraceField(fetch, "in", "count")->number, 4);
    EXPECT_EQ(TraceField(fetch, "out", "read_count")->number, 4);
    const JsonValue *traced = TraceField(fetch, "out", "values");
    ASSERT_NE(traced, nullptr);
    ASSERT_EQ(traced->items.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(traced->items[i].number, values[i]) << i; // exactly the caller's
}

TEST_F(TracerDriverTest, AnInitRecordIsOneLineOfExactlyThisShape)
{
    open();
    std::vector<TraceLine> lines = records();
    ASSERT_EQ(lines.size(), 1u);
    // Braces and '*' are escaped because ECMAScript treats them as special; seq, pid and session
    // must be positive with no leading zero, while thread may be 0.
    const char shape[] = R"(\{"time":"[0-9-]{10}T[0-9:]{8}\.[0-9]{6}Z","seq":[1-9][0-9]*,"pid":[1-9][0-9]*,"thread":[0-9]+,)"
                         R"("op":"rsnrpz_init","in":\{"resource":"USB::0x0aad::0x000c::\*","id_query":1,"reset":1\},)"
                         R"("out":\{"session":[1-9][0-9]*\},"status":0,"start_us":[0-9]+,"duration_us":[0-9]+\})";
    EXPECT_TRUE(PatternMatches(lines[0].text, shape)) << lines[0].text;
}

TEST_F(TracerDriverTest, NullOutputPointersLeaveTheirMembersOut)
{
    RsnrpzSession session = open();
    // Taken again after open(), so the init record is left out and the records match the cases one
    // for one.
    start = TraceFileSize(trace);
    char revision[RSNRPZ_TEXT_LENGTH] = {0};
    struct Case {
        const char *op;
        std::function<RsnrpzStatus()> call;
        const char *out;
    } cases[] = {
        {"rsnrpz_init", [] { return rsnrpz_init(Resource, 1, 1, nullptr); }, "{}"},
        {"rsnrpz_revision_query", [&] { return rsnrpz_revision_query(session, revision, nullptr); },
         R"({"driver_revision":""})"},
        {"rsnrpz_error_message", [] { return rsnrpz_error_message(0, SimStatusNoSensor, nullptr); }, "{}"},
        {"rsnrpz_chan_isMeasurementComplete",
         [&] { return rsnrpz_chan_isMeasurementComplete(session, 1, nullptr); }, "{}"},
        {"rsnrpz_meass_fetchBufferMeasurement",
         [&] { return rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, nullptr, nullptr); }, "{}"},
    };
    // Statuses come from the calls themselves, since a call given a null output may fail; each
    // record must carry whatever status its call returned.
    std::vector<RsnrpzStatus> statuses;
    for (const Case &c : cases)
        statuses.push_back(c.call());
    std::vector<TraceLine> lines = records();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].record.find("op")->text, cases[i].op);
        // The omitted member must leave "out" complete and followed directly by the status.
        std::string out = std::string("\"out\":") + cases[i].out + ",\"status\":" + std::to_string(statuses[i]) + ",";
        EXPECT_NE(lines[i].text.find(out), std::string::npos) << lines[i].text << "\nlacks\n" << out;
    }
}

// A reading's calls, through the tracer into the sensor and onto the
// trace: once the trace is open and the driver loaded, no heap.
TEST_F(TracerDriverTest, CallsAllocateNothing)
{
    if (!AllocationCounterAvailable())
        GTEST_SKIP() << "no allocation counter on this platform";
    RsnrpzSession session = open();
    // Setting up happens before counting starts, so only the reading's calls are measured; a
    // trigger count of 1024 makes each fetch return 1024 values.
    ASSERT_EQ(rsnrpz_chan_mode(session, 1, 1), 0);
    ASSERT_EQ(rsnrpz_trigger_setCount(session, 1, 1024), 0);
    char revision[RSNRPZ_TEXT_LENGTH];
    char message[RSNRPZ_TEXT_LENGTH];
    RsnrpzBoolean complete = 0;
    std::vector<double> values(1024);
    int32_t readCount = 0;

    // Counts every heap allocation in 20 rounds of 5 calls each.
    AllocationCounterStart();
    for (int i = 0; i < 20; ++i) {
        rsnrpz_revision_query(session, revision, revision);
        rsnrpz_chan_initiate(session, 1);
        rsnrpz_chan_isMeasurementComplete(session, 1, &complete);
        rsnrpz_meass_fetchBufferMeasurement(session, 1, 1024, values.data(), &readCount);
        rsnrpz_error_message(session, SimStatusSensorRemoved, message);
    }
    long allocations = AllocationCounterStop();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(readCount, 1024); // the longest record there is
    // Three set-up records (init, mode and trigger count) plus 20 times 5 calls.
    EXPECT_EQ(records().size(), 3u + 20u * 5u);
}

TEST_F(TracerDriverTest, RecordsOfTwoThreadsNeverInterleave)
{
    const int callsPerThread = 1000;
    std::atomic<bool> go{false};
    // Each thread spins until go is set, so both start calling together and their calls overlap.
    auto calls = [&go] {
        while (!go) // both at once, so that their calls overlap
            std::this_thread::yield();
        char message[RSNRPZ_TEXT_LENGTH];
        for (int i = 0; i < callsPerThread; ++i)
            rsnrpz_error_message(0, SimStatusSensorRemoved, message);
    };
    std::thread first(calls);
    std::thread second(calls);
    // Set only after both threads exist.
    go = true;
    first.join();
    second.join();

    std::vector<TraceLine> lines = records();
    ASSERT_EQ(lines.size(), 2u * callsPerThread);
    // Maps each thread number to its record count.
    std::map<double, int> perThread;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const JsonValue &record = lines[i].record;
        ASSERT_NE(record.find("thread"), nullptr) << lines[i].text;
        ++perThread[record.find("thread")->number];
        // Consecutive seq numbers in file order show that each record was written whole and in the
        // order of its seq.
        EXPECT_EQ(record.find("seq")->number, lines[0].record.find("seq")->number + static_cast<double>(i));
    }
    // Exactly two distinct threads, each with all of its 1000 records.
    ASSERT_EQ(perThread.size(), 2u);
    for (const auto &thread : perThread)
        EXPECT_EQ(thread.second, callsPerThread);
}

} // namespace
