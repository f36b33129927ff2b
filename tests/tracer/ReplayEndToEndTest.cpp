// Record on the bench, replay on the desk: a powermeter run traced over the
// simulated sensor, then replayed by the simulated sensor (RSNRPZ_SIM_REPLAY)
// through the plug-in, must print the same; and hand-written traces replay
// to the plug-in's documented answers or to a message naming the record.
#include "commands/ExitCodes.h"
#include "Environment.h"
#include "ProgramRun.h"
#include "ReplayRecords.h"
#include "RsnrpzTracer.h"
#include "Scratch.h"
#include "SimulatedSensor.h"
#include "TraceRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ReplayEndToEndTest : public ScratchTest {
protected:
    void SetUp() override
    {
        EnvironmentSimulatedSensor("7");
        ScratchTest::SetUp();
        EnvironmentSet(TRACER_ENV_DRIVER, (ProgramFolder() / POWERMETER_DRIVER_FILE).string().c_str());
    }

    void TearDown() override
    {
        for (const char *name : {TRACER_ENV_DRIVER, TRACER_ENV_FILE, SIM_ENV_REPLAY})
            EnvironmentSet(name, nullptr);
        EnvironmentSimulatedSensor(nullptr);
        ScratchTest::TearDown();
    }

    // powermeter with the plug-in whose driver is the tracer, tracing into trace.
    ProgramResult traced(std::vector<std::string> arguments, const fs::path &trace)
    {
        EnvironmentSet(TRACER_ENV_FILE, trace.string().c_str());
        arguments.push_back("--plugin");
        arguments.push_back(fs::absolute(TRACER_IN_PLACE_PLUGIN).string());
        ProgramResult result = ProgramRun(arguments, scratch);
        EnvironmentSet(TRACER_ENV_FILE, nullptr);
        return result;
    }

    // powermeter with its own plug-in and the simulated sensor beside it.
    ProgramResult direct(const std::vector<std::string> &arguments) { return ProgramRun(arguments, scratch); }

};

// What a record says of the call: its operation, inputs, outputs and
// status, as written (numbers in their shortest exact form, so equal text
// is equal bits); time, process, thread and durations left out.
std::string Call(const TraceLine &line)
{
    std::size_t from = line.text.find("\"op\":");
    std::size_t to = line.text.find(",\"start_us\":");
    return from != std::string::npos && to != std::string::npos ? line.text.substr(from, to - from) : line.text;
}

// stderr's lines but the ones that say which driver or replay this is.
std::vector<std::string> PluginAndHostLines(const std::string &err)
{
    std::vector<std::string> kept;
    for (const std::string &line : ProgramLines(err)) {
        if (line.rfind("simulated sensor: replaying ", 0) != 0 && line.rfind("powermeter: the driver is", 0) != 0 &&
            line.rfind("rsnrpz tracer: the driver is", 0) != 0)
            kept.push_back(line);
    }
    return kept;
}

std::string Replaced(std::string text, const std::string &from, const std::string &to)
{
    return text.replace(text.find(from), from.size(), to);
}

long Count(const std::vector<TraceLine> &lines, const char *op, bool failed)
{
    return static_cast<long>(std::count_if(lines.begin(), lines.end(), [&](const TraceLine &line) {
        const JsonValue *status = line.record.find("status");
        return line.record.find("op")->text == op && (status->number < 0) == failed;
    }));
}

TEST_F(ReplayEndToEndTest, ARecordedRunWithAPulledSensorAndFailedPollsReplaysTheSameBitForBit)
{
    // Readings 3 and 11 lose the sensor while they measure (three failed
    // polls); five readings after each open it is pulled, and back 300 ms
    // later, when powermeter has set it up again.
    EnvironmentSet(SIM_ENV_TRACE, write("levels.txt", "-20\n-21\nlost\n-22\n-19\n-18\n-17\n").c_str());
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, "5");
    EnvironmentSet(SIM_ENV_BACK_AFTER_MS, "300");
    const fs::path recording = scratch / "bench.jsonl";
    ProgramResult recorded = traced({"read", "-n", "20"}, recording);
    std::vector<TraceLine> bench = TraceLinesFrom(recording, 0);
    ASSERT_GE(Count(bench, "rsnrpz_chan_isMeasurementComplete", true), 3) << recorded.err;
    ASSERT_GE(Count(bench, "rsnrpz_init", true), 1) << "the pulled sensor's open failed\n" << recorded.err;
    ASSERT_GE(Count(bench, "rsnrpz_meass_fetchBufferMeasurement", false), 10) << recorded.err;
    ASSERT_NE(recorded.out.find("failed\n"), std::string::npos);
    ASSERT_NE(recorded.out.find(" dBm\n--\n"), std::string::npos) << "the last reading recovered\n" << recorded.out;

    // The simulator's own variables stay set: the replay ignores them.
    EnvironmentSet(SIM_ENV_REPLAY, recording.string().c_str());
    ProgramResult replayed = direct({"read", "-n", "20"});
    EXPECT_EQ(replayed.exitCode, recorded.exitCode);
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(PluginAndHostLines(replayed.err), PluginAndHostLines(recorded.err));
    std::vector<std::string> lines = ProgramLines(replayed.err);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) {
                                return line.rfind("simulated sensor: replaying ", 0) == 0 &&
                                       line.find(" ignored") != std::string::npos;
                            }),
              1)
        << replayed.err;

    // The replay, traced in turn: the plug-in made the same calls and got
    // the same answers, every value fetched to the bit.
    const fs::path again = scratch / "desk.jsonl";
    ProgramResult retraced = traced({"read", "-n", "20"}, again);
    EXPECT_EQ(retraced.out, recorded.out);
    std::vector<TraceLine> desk = TraceLinesFrom(again, 0);
    ASSERT_EQ(desk.size(), bench.size());
    for (std::size_t i = 0; i < bench.size(); ++i)
        EXPECT_EQ(Call(desk[i]), Call(bench[i])) << "line " << i + 1;
}

TEST_F(ReplayEndToEndTest, FailuresTheSimulatorCannotMakeReplayToThePlugInsAnswers)
{
    // A fetch of no values, then a start that fails with a status and text
    // no simulator has.
    const long overheated = -1074001000;
    EnvironmentSet(SIM_ENV_REPLAY,
                   write("hand.jsonl",
                         ReplaySetUp(1) + ReplayOnChannel(8, "rsnrpz_chan_initiate") +
                             ReplayOnChannel(9, "rsnrpz_chan_isMeasurementComplete", "\"complete\":1") +
                             ReplayFetch(10, "\"read_count\":0,\"values\":[]") + ReplaySetUp(11) +
                             ReplayOnChannel(18, "rsnrpz_chan_initiate", "", overheated) +
                             ReplayRecord(19, "rsnrpz_error_message",
                                          "\"session\":77,\"status_code\":" + std::to_string(overheated),
                                          "\"message\":\"Sensor overheated on bench 7\"", 0))
                       .c_str());
    ProgramResult result = direct({"read", "-n", "2"});
    EXPECT_EQ(result.exitCode, ExitReadingFailed);
    EXPECT_EQ(result.out.rfind("failed\nfailed\n--\n", 0), 0u) << result.out;
    EXPECT_EQ(PluginAndHostLines(result.err),
              (std::vector<std::string>{"powermeter: reading 1 failed; the sensor was set up again",
                                        "plugin: Error: Sensor overheated on bench 7"}));
}

TEST_F(ReplayEndToEndTest, ACutRecordingOrADivergingCallIsAnErrorLineNamingTheRecord)
{
    struct Case {
        const char *what;
        std::string content;
        std::vector<std::string> errors; /* the plug-in's Error: lines */
        int exitCode;
    } cases[] = {
        {"cut in the middle of a record",
         ReplaySetUp(1) + ReplayOnChannel(8, "rsnrpz_chan_initiate") + "{\"time\":\"2026-12-12T15:1",
         // The polls fail there, three in a row, and the reading with them.
         std::vector<std::string>(3, " line 9: cut short in the middle of a record"),
         ExitReadingFailed},
        {"a set-up step the plug-in makes otherwise now", Replaced(ReplaySetUp(1), "\"mode\":1", "\"mode\":2"),
         std::vector<std::string>(4, " line 4 (seq 4): rsnrpz_chan_mode called with mode 1, recorded 2"),
         ExitSetupFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = write("replayed.jsonl", c.content);
        EnvironmentSet(SIM_ENV_REPLAY, file.string().c_str());
        ProgramResult result = direct({"read", "-n", "1"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // The file's name, shown whole or by its end, comes between.
        const std::string head = "plugin: Error: Replay of ";
        std::vector<std::string> errors;
        for (const std::string &line : ProgramLines(result.err)) {
            if (line.rfind("plugin: Error: ", 0) == 0)
                errors.push_back(line);
        }
        ASSERT_EQ(errors.size(), c.errors.size()) << result.err;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_EQ(errors[i].rfind(head, 0), 0u) << errors[i];
            EXPECT_TRUE(errors[i].size() >= c.errors[i].size() &&
                        errors[i].compare(errors[i].size() - c.errors[i].size(), std::string::npos, c.errors[i]) == 0)
                << errors[i];
        }
    }
}

} // namespace
