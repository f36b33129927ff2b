/* Runs left alone: they end when told (the duration, the wait for a lost
 * sensor, a signal), tell an outage once, and write their summary and
 * chart however they end. The built powermeter over the simulated sensor;
 * no assertion on elapsed time. */
#include "EndToEndFixture.h"
#include "commands/ExitCodes.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

std::vector<std::string> JsonOfType(const std::string &out, const std::string &type)
{
    std::vector<std::string> found;
    for (const std::string &line : ProgramLines(out)) {
        if (Contains(line, "{\"type\":\"" + type + "\""))
            found.push_back(line);
    }
    return found;
}

// The sensor is pulled after the second reading for good: the duration
// ends the run while it is lost, with its readings and the outage told.
TEST_F(EndToEndTest, DurationEndsARunWhoseSensorIsLost)
{
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "2");
    ProgramResult result = run({"read", "--duration", "1.5", "--format", "json"});
    EXPECT_EQ(result.exitCode, ExitReadingFailed) << result.err;
    EXPECT_EQ(JsonOfType(result.out, "reading").size(), 3u) << "two readings, the failed one, none after";
    std::vector<std::string> sensor = JsonOfType(result.out, "sensor");
    ASSERT_EQ(sensor.size(), 2u) << result.out;
    EXPECT_TRUE(Contains(sensor[0], "\"state\":\"lost\"")) << sensor[0];
    EXPECT_TRUE(PatternMatches(sensor[1], "\\{\"type\":\"sensor\",\"index\":3,\"state\":\"still_lost\","
                                          "\"after_s\":[0-9.]+,\"retries\":[0-9]+\\}"))
        << sensor[1];
    std::vector<std::string> lines = ProgramLines(result.out);
    EXPECT_TRUE(Contains(lines.back(), "\"stopped\":\"completed\"}")) << lines.back();
}

// One reading an hour: the duration ends the wait for the second.
TEST_F(EndToEndTest, DurationEndsTheWaitForTheNextReading)
{
    ProgramResult result = run({"read", "--duration", "0.5", "--interval", "3600", "--format", "csv"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_EQ(ProgramLines(result.out).size(), 2u) << "the header and one reading: " << result.out;
}

// -n 3, the sensor pulled after the first reading for good: the run ends
// when the wait runs out, with exit 4, its readings kept and the summary
// and chart written.
TEST_F(EndToEndTest, ASensorAwayLongerThanTheWaitEndsTheRunWithExitFour)
{
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "1");
    ProgramResult text = run({"read", "-n", "3", "--wait-for-sensor", "1", "--plot", "run.svg"});
    EXPECT_EQ(text.exitCode, ExitSetupFailed) << text.err;
    EXPECT_TRUE(PatternFound(text.out, "readings  2 \\(stopped: the sensor was away for [0-9]+ s\\)"))
        << text.out;
    EXPECT_TRUE(PatternFound(text.err, "powermeter: stopped waiting for the sensor after [0-9]+ s "
                                       "\\(--wait-for-sensor\\); 2 readings kept\n"))
        << text.err;
    EXPECT_TRUE(Contains(text.err, "powermeter: wrote run.svg (2 readings)")) << text.err;
    EXPECT_TRUE(fs::exists(scratch / "run.svg"));

    ProgramResult json = run({"read", "-n", "3", "--wait-for-sensor", "0", "--format", "json"});
    EXPECT_EQ(json.exitCode, ExitSetupFailed) << json.err;
    std::vector<std::string> lines = ProgramLines(json.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(PatternFound(lines.back(), "\"sensor_away_s\":[0-9.]+,\"stopped\":\"sensor_lost\"\\}$"))
        << lines.back();
}

TEST_F(EndToEndTest, WaitForSensorTakesSecondsOrForever)
{
    for (const char *bad : {"-1", "soon", ""}) {
        ProgramResult result = run({"read", "--wait-for-sensor", bad});
        EXPECT_EQ(result.exitCode, ExitUsage) << bad;
    }
    EXPECT_EQ(run({"read", "-n", "1", "--wait-for-sensor", "forever"}).exitCode, ExitSuccess);
    EXPECT_EQ(run({"watch", "-n", "1", "--wait-for-sensor", "2.5"}).exitCode, ExitSuccess);
}

// Back after three set-ups: their identical lines are shown once, on
// stderr and as records, and counted once.
TEST_F(EndToEndTest, AnOutagesRepeatedLinesAreCountedOnce)
{
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "1");
    EnvironmentSet("RSNRPZ_SIM_BACK_AFTER_MS", "2500");
    ProgramResult result = run({"read", "-n", "3", "--format", "json"});
    EXPECT_EQ(result.exitCode, ExitReadingFailed) << result.err;
    for (const char *line : {"Error: No NRP-Z sensor found on USB", "Cannot open NRP_Z11 USB Power Meter",
                             "Hit any key to continue"}) {
        EXPECT_EQ(Count(result.err, std::string("plugin: ") + line + "\n"), 1) << line << "\n" << result.err;
        EXPECT_EQ(Count(result.out, std::string("\"text\":\"") + line + "\"}"), 1) << line << "\n" << result.out;
    }
    std::vector<std::string> back =
        PatternGroups(result.out, "\"state\":\"back\",\"after_s\":[0-9.]+,\"retries\":([0-9]+)\\}");
    ASSERT_FALSE(back.empty()) << result.out;
    long retries = std::stol(back[1]);
    EXPECT_GE(retries, 2) << "at least two set-ups after the first failed one";
    EXPECT_EQ(Count(result.err, "powermeter: the set-up was tried " + std::to_string(retries) + " more times; " +
                                    std::to_string(4 * (retries - 1)) +
                                    " plug-in lines that repeated the first try's are not shown\n"),
              1)
        << result.err;
}

TEST_F(EndToEndTest, WatchRecordsLikeRead)
{
    ProgramResult result = run({"watch", "-n", "3", "-o", "watched.csv", "--format", "csv", "--plot", "watched.svg"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> rows = ProgramLines(ProgramReadFile(scratch / "watched.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "index,time_utc,time_s,dbm,flag");
    EXPECT_TRUE(Contains(ProgramReadFile(scratch / "watched.svg"), "<svg"));
    EXPECT_TRUE(Contains(result.out, "readings  3\n")) << result.out;

    ProgramResult appended = run({"watch", "-n", "2", "-o", "watched.csv", "--format", "csv", "--append"});
    EXPECT_EQ(appended.exitCode, ExitSuccess) << appended.err;
    EXPECT_EQ(ProgramLines(ProgramReadFile(scratch / "watched.csv")).size(), 6u) << "one header";

    EXPECT_EQ(run({"watch", "--format", "csv"}).exitCode, ExitUsage) << "--format is for the records of -o";
}

TEST_F(EndToEndTest, WatchThatCannotWriteItsScreenSaysSoAndExitsFive)
{
    if (FullDevice().empty())
        GTEST_SKIP() << "no device here that refuses every write";
    ProgramResult result = ProgramRun({"watch", "-n", "3"}, scratch, "", FullDevice());
    EXPECT_EQ(result.exitCode, ExitOutputFailed) << result.err;
    EXPECT_TRUE(Contains(result.err, "powermeter: cannot write to standard output: ")) << result.err;
}

#if !defined(_WIN32)
struct SignalCase {
    const char *name;
    const char *signal;
    std::vector<std::string> arguments;
    int exitCode;
    const char *said;
};

class SignalTest : public EndToEndTest, public ::testing::WithParamInterface<SignalCase> {};

// SIGHUP and SIGTERM end a run as Ctrl-C does: summary and chart written,
// the signal named, 128 + its number. Ctrl-C ends a bounded run the same
// way, and an open-ended one as completed.
TEST_P(SignalTest, EndsARunWithItsSummaryAndChart)
{
    const SignalCase &c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--interval", "0.05", "--plot", "run.svg"});
    if (arguments[0] == "watch")
        arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    // --foreground: timeout otherwise signals its whole process group.
    ProgramResult result =
        ProgramRun(arguments, scratch, std::string("timeout --foreground --preserve-status -s ") + c.signal + " 1 ");
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    std::vector<std::string> count = PatternGroups(result.out, "readings  ([0-9]+)");
    ASSERT_FALSE(count.empty()) << result.out;
    char said[128];
    std::snprintf(said, sizeof said, c.said, std::stoi(count[1]));
    EXPECT_TRUE(Contains(result.out, said)) << result.out;
    EXPECT_TRUE(Contains(result.err, "powermeter: wrote run.svg (" + count[1] + " readings)")) << result.err;
}

const SignalCase SignalCases[] = {
    {"HupContinuousRead", "HUP", {"read", "--continuous"}, 129, "readings  %d (stopped by SIGHUP)"},
    {"TermContinuousRead", "TERM", {"read", "--continuous"}, 143, "readings  %d (stopped by SIGTERM)"},
    {"IntCountedRead", "INT", {"read", "-n", "100000"}, 130, "readings  %d (stopped by Ctrl-C)"},
    {"IntContinuousRead", "INT", {"read", "--continuous"}, ExitSuccess, "readings  %d (stopped by Ctrl-C)"},
    {"TermWatch", "TERM", {"watch", "--interval", "0.05"}, 143, "readings  %d (stopped by SIGTERM)"},
    {"IntWatch", "INT", {"watch", "--interval", "0.05"}, ExitSuccess, "readings  %d (stopped by Ctrl-C)"},
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, SignalTest, ::testing::ValuesIn(SignalCases),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

TEST_F(EndToEndTest, SignalEndingAJsonRunIsNamedInItsSummary)
{
    ProgramResult json = ProgramRun({"read", "--continuous", "--format", "json"}, scratch,
                                    "timeout --foreground --preserve-status -s TERM 1 ");
    EXPECT_EQ(json.exitCode, 143);
    std::vector<std::string> lines = ProgramLines(json.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(lines.back(), "\"signal\":\"SIGTERM\",\"stopped\":\"interrupted\"}")) << lines.back();
}

struct EchoCase {
    const char *name;
    const char *steps; /* "$1" is powermeter */
    bool checkedDuring; /* the steps print "during <echo state>" while watch runs */
};

class EchoTest : public EndToEndTest, public ::testing::WithParamInterface<EchoCase> {};

// watch on a terminal (a pseudo-terminal from script(1)): typed keys are
// not echoed while it runs, and the echo is back however it ended.
TEST_P(EchoTest, WatchTurnsItOffAndRestoresItOnItsWayOut)
{
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) is not installed";
    const EchoCase &c = GetParam();
    fs::path steps = scratch / "steps.sh";
    {
        std::ofstream file(steps);
        file << c.steps << "\necho \"after $(stty -a | tr ' ;' '\\n\\n' | grep -x -- '-\\{0,1\\}echo')\"\n";
    }
    std::string command = "script -qfec \"sh '" + steps.string() + "' '" + ProgramPath().string() +
                          "'\" /dev/null >\"" + (scratch / "screen").string() + "\" 2>&1";
    std::system(command.c_str());
    std::string screen = ProgramReadFile(scratch / "screen");
    EXPECT_TRUE(Contains(screen, "after echo")) << screen;
    if (c.checkedDuring) {
        EXPECT_TRUE(Contains(screen, "during -echo")) << screen;
    }
}

const EchoCase EchoCases[] = {
    {"Completed",
     "\"$1\" watch -n 6 --interval 0.5 </dev/tty & p=$!; sleep 1; echo \"during $(stty -a </dev/tty | tr ' ;' '\\n\\n' | grep -x -- '-\\{0,1\\}echo')\"; wait $p",
     true},
    {"Terminated", "\"$1\" watch </dev/tty & p=$!; sleep 1; kill -TERM $p; wait $p", false},
    {"TwoCtrlCs", "\"$1\" watch </dev/tty & p=$!; sleep 1; kill -INT $p; sleep 0.3; kill -INT $p; wait $p", false},
};

INSTANTIATE_TEST_SUITE_P(EndToEnd, EchoTest, ::testing::ValuesIn(EchoCases),
                         [](const ::testing::TestParamInfo<EchoCase> &info) { return std::string(info.param.name); });
#endif

} // namespace
