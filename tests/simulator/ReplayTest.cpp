// The simulated sensor replaying a trace (RSNRPZ_SIM_REPLAY), called as the
// plug-in calls a driver, over small hand-written traces.
#include "ReplayRecords.h"
#include "Scratch.h"
#include "SimulatorTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The resource that ReplayOpen records, so the fixture's opens match their records.
const char *const Resource = "USB::0x0aad::0x000c::*";

// Each test writes a trace with replay(), which names it in SIM_ENV_REPLAY; the recording is read
// at the next rsnrpz_init. Here there is no base fixture, unlike the level trace tests.
class SimulatedReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing set that the replay would say it ignores, but where a case says.
        EnvironmentSimulatedSensor(nullptr);
        EnvironmentSet(SIM_ENV_APERTURE_MS, nullptr);
        // The process and timing settings are cleared here and again in TearDown. A test that sets
        // them therefore starts from the default, which follows the first process in the file.
        EnvironmentSet(SIM_ENV_REPLAY_PID, nullptr);
        EnvironmentSet(SIM_ENV_REPLAY_TIMING, nullptr);
    }

    void TearDown() override
    {
        // The next open finds no replay and ends this one.
        EnvironmentSet(SIM_ENV_REPLAY, nullptr);
        EnvironmentSet(SIM_ENV_REPLAY_PID, nullptr);
        EnvironmentSet(SIM_ENV_REPLAY_TIMING, nullptr);
        RsnrpzSession session = 0;
        // The status is not checked; this open only serves to end the replay before the files are
        // removed.
        rsnrpz_init(Resource, 1, 1, &session);
        std::error_code ignored;
        for (const std::filesystem::path &file : files)
            std::filesystem::remove(file, ignored);
    }

    // Replays content from the next open on.
    void replay(const std::string &content)
    {
        // Named by the fixture's random number and the count of files so far, so each replay() in
        // one test writes a new file. `name` keeps the path that the messages quote.
        std::filesystem::path file =
            ScratchFile("powermeter-replay-" + std::to_string(unique) + "-" + std::to_string(files.size()), ".jsonl");
        std::ofstream(file, std::ios::binary) << content;
        files.push_back(file);
        name = file.string();
        EnvironmentSet(SIM_ENV_REPLAY, name.c_str());
    }

    std::string message(RsnrpzStatus status)
    {
        char text[RSNRPZ_TEXT_LENGTH] = {0};
        // Passes 77, the handle ReplayOpen records. A recorded rsnrpz_error_message record names
        // session 77, so this call matches it.
        EXPECT_EQ(rsnrpz_error_message(77, status, text), 0);
        return text;
    }

    std::random_device::result_type unique = std::random_device()();
    std::vector<std::filesystem::path> files;
    std::string name;
};

// The trace holds thirteen records, seq 1 to 13, and the calls below make them in the same order.
// Each call returns the recorded status and outputs, including failures and a positive warning.
TEST_F(SimulatedReplayTest, EveryOperationAnswersWithTheRecordedStatusAndOutputs)
{
    replay(ReplayOpen(1) +
           ReplayRecord(2, "rsnrpz_revision_query", "\"session\":77",
                  "\"driver_revision\":\"bench driver 3.1\",\"firmware_revision\":\"fw \\u00e9 2\"", 0) +
           ReplayRecord(3, "rsnrpz_chan_mode", "\"session\":77,\"channel\":1,\"mode\":1", "", 0) +
           ReplayRecord(4, "rsnrpz_chan_setContAvBufferSize", "\"session\":77,\"channel\":1,\"buffer_size\":4", "", 0) +
           ReplayRecord(5, "rsnrpz_trigger_setCount", "\"session\":77,\"channel\":1,\"count\":4", "", 0) +
           ReplayRecord(6, "rsnrpz_avg_setEnabled", "\"session\":77,\"channel\":1,\"enabled\":0", "", 0) +
           ReplayOnChannel(7, "rsnrpz_chan_initiate") +
           ReplayOnChannel(8, "rsnrpz_chan_isMeasurementComplete", "", -1073807194) +
           ReplayOnChannel(9, "rsnrpz_chan_isMeasurementComplete", "\"complete\":1") +
           ReplayRecord(10, "rsnrpz_meass_fetchBufferMeasurement", "\"session\":77,\"channel\":1,\"count\":4",
                  "\"read_count\":3,\"values\":[1.0000000000000002e-05,null,5e-324]", 0) +
           ReplayRecord(11, "rsnrpz_meass_fetchBufferMeasurement", "\"session\":77,\"channel\":1,\"count\":4",
                  "\"read_count\":0,\"values\":[]", 0) +
           ReplayRecord(12, "rsnrpz_error_message", "\"session\":77,\"status_code\":-1073807194",
                  "\"message\":\"Sensor overheated on bench 7\"", 0) +
           ReplayOnChannel(13, "rsnrpz_chan_reset", "", 1073676290));

    // Setting it proves the replay answers from the record, not from the simulated sensor.
    EnvironmentSet(SIM_ENV_ABSENT, "1"); // ignored while replaying
    RsnrpzSession session = 0;
    ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
    EXPECT_EQ(session, 77u) << "the recorded handle";
    // Set to "x" first, so a match shows the strings were written, not left over.
    char driver[RSNRPZ_TEXT_LENGTH] = "x";
    char firmware[RSNRPZ_TEXT_LENGTH] = "x";
    EXPECT_EQ(rsnrpz_revision_query(session, driver, firmware), 0);
    EXPECT_STREQ(driver, "bench driver 3.1");
    EXPECT_STREQ(firmware, "fw \xC3\xA9 2");
    EXPECT_EQ(rsnrpz_chan_mode(session, 1, 1), 0);
    EXPECT_EQ(rsnrpz_chan_setContAvBufferSize(session, 1, 4), 0);
    EXPECT_EQ(rsnrpz_trigger_setCount(session, 1, 4), 0);
    EXPECT_EQ(rsnrpz_avg_setEnabled(session, 1, 0), 0);
    EXPECT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    // 9 is neither 0 nor 1, so a write by the failed poll would show.
    RsnrpzBoolean complete = 9;
    EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), -1073807194);
    EXPECT_EQ(complete, 9) << "a failed poll recorded no flag";
    EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), 0);
    EXPECT_EQ(complete, 1);

    // Filled with -1 so the values past read_count can be shown untouched.
    double values[4] = {-1.0, -1.0, -1.0, -1.0};
    int32_t count = -1;
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), 0);
    EXPECT_EQ(count, 3);
    const double exact = 1.0000000000000002e-05;
    std::uint64_t got = 0;
    std::uint64_t want = 0;
    // Comparing the bit patterns shows the 17-digit text is read back as exactly the recorded
    // double, not a neighbour of it.
    std::memcpy(&got, &values[0], sizeof got);
    std::memcpy(&want, &exact, sizeof want);
    EXPECT_EQ(got, want) << "bit for bit";
    EXPECT_TRUE(std::isnan(values[1])) << "null: not finite when traced";
    // The smallest subnormal double also survives the text form.
    EXPECT_EQ(values[2], 5e-324);
    EXPECT_EQ(values[3], -1.0) << "beyond read_count: untouched";
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), 0);
    EXPECT_EQ(count, 0) << "a fetch of no values, which the simulator never makes";

    EXPECT_EQ(message(-1073807194), "Sensor overheated on bench 7");
    // A positive status is handed back as recorded, like any other.
    EXPECT_EQ(rsnrpz_chan_reset(session, 1), 1073676290) << "a warning";
    EnvironmentSet(SIM_ENV_ABSENT, nullptr);
}

TEST_F(SimulatedReplayTest, ACallThatDiffersFromItsRecordFailsNamingTheRecordAndWhatDiffered)
{
    struct Case {
        const char *what;
        std::string record;
        RsnrpzStatus (*call)();
        std::string text;
    } cases[] = {
        {"another operation", ReplayOnChannel(2, "rsnrpz_chan_reset"), [] { return rsnrpz_chan_initiate(77, 1); },
         " line 2 (seq 2): rsnrpz_chan_initiate called, rsnrpz_chan_reset recorded"},
        {"another channel", ReplayOnChannel(2, "rsnrpz_chan_initiate"), [] { return rsnrpz_chan_initiate(77, 2); },
         " line 2 (seq 2): rsnrpz_chan_initiate called with channel 2, recorded 1"},
        {"another session", ReplayOnChannel(2, "rsnrpz_chan_initiate"), [] { return rsnrpz_chan_initiate(78, 1); },
         " line 2 (seq 2): rsnrpz_chan_initiate called with session 78, recorded 77"},
        {"another buffer size",
         ReplayRecord(2, "rsnrpz_meass_fetchBufferMeasurement", "\"session\":77,\"channel\":1,\"count\":4", "", 0),
         [] {
             // Asks for 8 values where the record has count 4, so only the count differs.
             double values[8];
             int32_t count = 0;
             return rsnrpz_meass_fetchBufferMeasurement(77, 1, 8, values, &count);
         },
         " line 2 (seq 2): rsnrpz_meass_fetchBufferMeasurement called with count 8, recorded 4"},
        {"another resource", ReplayOpen(2),
         [] {
             RsnrpzSession session = 0;
             // A serial-numbered resource, where the record holds the wildcard.
             return rsnrpz_init("USB::0x0aad::0x000c::100001", 1, 1, &session);
         },
         " line 2 (seq 2): rsnrpz_init called with resource \"USB::0x0aad::0x000c::100001\", recorded "
         "\"USB::0x0aad::0x000c::*\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        replay(ReplayOpen(1) + c.record + ReplayOnChannel(3, "rsnrpz_chan_initiate"));
        RsnrpzSession session = 0;
        ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
        ASSERT_EQ(c.call(), SimStatusReplayMismatch);
        EXPECT_EQ(message(SimStatusReplayMismatch), "Replay of " + name + c.text);
        EXPECT_EQ(rsnrpz_chan_initiate(77, 1), SimStatusReplayMismatch) << "stopped there for good";
        EXPECT_EQ(message(SimStatusReplayMismatch), "Replay of " + name + c.text);
    }
}

TEST_F(SimulatedReplayTest, RecordingsThatEndOrCannotBeUsedFailTheCallWithTheirOwnStatus)
{
    // A record broken off partway, with no closing brace and no line end.
    const std::string bad = "{\"seq\":2,\"op\":\"rsnrpz_chan_initiate\",";
    struct Case {
        const char *what;
        std::string content;
        RsnrpzStatus status;
        std::string text;
    } cases[] = {
        {"a call past the end", ReplayOpen(1), SimStatusReplayEnded,
         ": rsnrpz_chan_initiate called past the end of the recording (line 1, seq 1)"},
        {"the process's next run", ReplayOpen(1) + ReplayOpen(1), SimStatusReplayEnded,
         ": rsnrpz_chan_initiate called past the end of the recording (line 1, seq 1)"},
        {"cut in the middle of its last line", ReplayOpen(1) + bad, SimStatusReplayUnusable,
         " line 2: cut short in the middle of a record"},
        {"a line that is no record", ReplayOpen(1) + bad + "\n" + ReplayOnChannel(3, "rsnrpz_chan_initiate"),
         SimStatusReplayUnusable, " line 2: not a trace record (not a JSON object)"},
        {"a record without an input", ReplayOpen(1) + ReplayRecord(2, "rsnrpz_chan_initiate", "\"session\":77", "", 0),
         SimStatusReplayUnusable, " line 2 (seq 2): rsnrpz_chan_initiate without the number \"channel\" in \"in\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        replay(c.content);
        RsnrpzSession session = 0;
        ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
        EXPECT_EQ(rsnrpz_chan_initiate(77, 1), c.status);
        EXPECT_EQ(message(c.status), "Replay of " + name + c.text);
    }

    // An empty recording fails the open itself with ReplayEnded.
    replay("");
    RsnrpzSession session = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusReplayEnded);
    EXPECT_EQ(message(SimStatusReplayEnded), "Replay of " + name + ": rsnrpz_init called, but the recording holds no record");

    // A path that was never written is refused at the open. Only the message's start is compared,
    // because the system's reason varies.
    EnvironmentSet(SIM_ENV_REPLAY, (name + ".missing").c_str());
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusReplayUnusable);
    EXPECT_EQ(message(SimStatusReplayUnusable).rfind("Replay of " + name + ".missing: cannot be read: ", 0), 0u);
}

TEST_F(SimulatedReplayTest, OneProcessIsFollowedTheFirstByDefaultOrTheOneNamed)
{
    // Two processes, 500 and 600, each with two opens, interleaved. With the default, process 500
    // (first in the file) gives 10 then 11; naming 600 gives 20 then 21.
    const std::string two = ReplayOpen(1, 10, 500) + ReplayOpen(1, 20, 600) + ReplayOpen(2, 11, 500) + ReplayOpen(2, 21, 600);
    struct Case {
        const char *pid;
        RsnrpzSession first;
        RsnrpzSession second;
    } cases[] = {{nullptr, 10, 11}, {"600", 20, 21}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pid != nullptr ? c.pid : "default");
        // Set before replay(), because the setting is read at the open.
        EnvironmentSet(SIM_ENV_REPLAY_PID, c.pid);
        replay(two);
        RsnrpzSession session = 0;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
        EXPECT_EQ(session, c.first);
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0) << "an open of the same file carries on";
        EXPECT_EQ(session, c.second);
    }

    // Process 700 appears in no record, so the first open already fails.
    EnvironmentSet(SIM_ENV_REPLAY_PID, "700");
    replay(two);
    RsnrpzSession session = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusReplayEnded);
    EXPECT_EQ(message(SimStatusReplayEnded),
              "Replay of " + name + ": rsnrpz_init called, but the recording holds no record of process 700");
}

TEST_F(SimulatedReplayTest, SettingsItCannotReadStopTheReplayNamingThem)
{
    struct Case {
        const char *variable;
        const char *value;
        std::string text;
    } cases[] = {
        {SIM_ENV_REPLAY_PID, "12a", ": RSNRPZ_SIM_REPLAY_PID=12a is not a process id"},
        {SIM_ENV_REPLAY_PID, "-5", ": RSNRPZ_SIM_REPLAY_PID=-5 is not a process id"},
        {SIM_ENV_REPLAY_TIMING, "slow", ": RSNRPZ_SIM_REPLAY_TIMING=slow is not 'recorded' or 'fast'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EnvironmentSet(c.variable, c.value);
        replay(ReplayOpen(1));
        RsnrpzSession session = 0;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusReplayUnusable);
        EXPECT_EQ(message(SimStatusReplayUnusable), "Replay of " + name + c.text);
        EnvironmentSet(c.variable, nullptr);
    }
}

TEST_F(SimulatedReplayTest, RecordedTimingWaitsEachCallsRecordedDuration)
{
    // A recorded duration of 60000 µs, that is 60 ms, for the open.
    const std::string slow = ReplayRecord(1, "rsnrpz_init", "\"resource\":\"USB::0x0aad::0x000c::*\",\"id_query\":1,\"reset\":1",
                                    "\"session\":77", 0, 4242, 60000);
    // "Fast" with a capital passes the check that refuses "slow", so letter case is not
    // significant. Only "recorded" is given a lower bound on time.
    for (const char *timing : {"recorded", "Fast"}) {
        SCOPED_TRACE(timing);
        EnvironmentSet(SIM_ENV_REPLAY_TIMING, timing);
        replay(slow);
        auto start = std::chrono::steady_clock::now();
        RsnrpzSession session = 0;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
        auto took = std::chrono::steady_clock::now() - start;
        if (std::strcmp(timing, "recorded") == 0) {
            EXPECT_GE(took, std::chrono::milliseconds(60));
        }
    }
}

} // namespace
