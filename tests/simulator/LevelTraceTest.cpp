// Readings that follow a level trace (RSNRPZ_SIM_TRACE), with the driver
// called as the plug-in calls it.
#include "Scratch.h"
#include "SimulatorTest.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

// An expected reading that fails as a pulled sensor's does.
const double Absent = std::numeric_limits<double>::quiet_NaN();

// Returns `times` copies of `line` joined end to end, or an empty string when `times` is zero or
// less. For example, Repeated("-7\n", 3) gives "-7\n-7\n-7\n"; the tests use it to build traces at
// and just past the 100000-line limit.
std::string Repeated(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// What rsnrpz_error_message says of a refused trace; line 0: the whole file.
std::string RefusalText(const std::string &path, long line, const std::string &fault)
{
    std::string where = line != 0 ? " line " + std::to_string(line) : "";
    return "Level trace " + path + where + ": " + fault;
}

// Each test points SIM_ENV_TRACE at files made with writeTrace, opens through the base fixture and
// measures with read. TearDown unsets the variable before removing the files, so no later open
// reads a deleted trace.
class SimulatedLevelTraceTest : public SimulatorTest {
protected:
    // The driver status of one measurement and its level in dBm; when the start fails, dbm is NaN
    // (Absent).
    struct Reading {
        RsnrpzStatus status;
        double dbm;
    };

    void SetUp() override
    {
        // The base setup runs first. The open with no trace named must then succeed, and the
        // ASSERT ends the test at once if it does not.
        SimulatorTest::SetUp();
        RsnrpzSession session = 0;
        ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
    }

    void TearDown() override
    {
        EnvironmentSet(SIM_ENV_TRACE, nullptr);
        // The error_code overload keeps a file that is already gone from throwing. remove_all also
        // takes the folder that the Unicode test registers.
        std::error_code ignored;
        for (const std::filesystem::path &file : files)
            std::filesystem::remove_all(file, ignored);
    }

    // A file in the temporary folder holding exactly `content`, named so
    // that builds testing side by side do not share it.
    std::string writeTrace(const std::string &name, const std::string &content)
    {
        // The fixture's random number keeps concurrent runs apart, and `name` keeps one test's
        // files apart. Calling again with the same name writes the same path, which the reopen
        // test relies on.
        std::filesystem::path file = ScratchFile("powermeter-trace-" + std::to_string(unique) + "-" + name, ".txt");
        // Binary mode writes "\r\n" and NUL bytes exactly as given. The temporary stream closes at
        // the end of the statement, so the file is complete before any open reads it.
        std::ofstream(file, std::ios::binary) << content;
        files.push_back(file);
        return file.string();
    }

    // One measurement; with no noise its four values are the level.
    Reading read(RsnrpzSession session)
    {
        RsnrpzStatus status = rsnrpz_chan_initiate(session, 1);
        // A start refused with an absent line gives no fetch; the reading carries the status and
        // NaN.
        if (status != 0)
            return Reading{status, Absent};
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        // -1 makes a fetch that never writes the count fail the check below.
        int32_t count = -1;
        status = rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count);
        EXPECT_EQ(count, 4);
        // Without noise all four values equal the level. The noise test fetches by hand because of
        // this check.
        for (double value : values)
            EXPECT_EQ(value, values[0]);
        // Converts watts to dBm: 10·log10(W·1000). For example, 1e-5 W gives 10·log10(0.01) = -20
        // dBm. A failed fetch still returns its status here.
        return Reading{status, 10.0 * std::log10(values[0] * 1000.0)};
    }

    std::string message(RsnrpzStatus status)
    {
        // Zero-filled, so the text is terminated even if the call writes nothing.
        char text[RSNRPZ_TEXT_LENGTH] = {0};
        EXPECT_EQ(rsnrpz_error_message(0, status, text), 0);
        return text;
    }

    // Drawn once per fixture object, so each test gets its own file names.
    std::random_device::result_type unique = std::random_device()();
    std::vector<std::filesystem::path> files;
};

// Each case expects more readings than its trace has lines, to show the trace wrapping. For
// example, -11, -20.5 and +3 are followed by -11 and -20.5 again.
TEST_F(SimulatedLevelTraceTest, ReadingsFollowTheTraceLineByLine)
{
    struct Case {
        const char *what;
        std::string content;
        std::vector<double> readings;
    } cases[] = {
        {"levels in order, then again from the first", "-11\n-20.5\n+3\n", {-11, -20.5, 3, -11, -20.5}},
        {"comments and blank lines", "# warm-up\n\n  -7   # after the value\n\t\n-8#\n# end\n", {-7, -8, -7}},
        {"Windows line ends, byte order mark, no last line end", "\xEF\xBB\xBF-1.5\r\n-2e0\r\n0", {-1.5, -2, 0, -1.5}},
        {"absent drops that reading only", "-1\nabsent\n-3\n", {-1, Absent, -3, -1, Absent, -3}},
        {"absent first and last, in any case", "Absent\n-5\nABSENT # unplugged\n", {Absent, -5, Absent, Absent, -5}},
        {"the longest line", "-4 #" + std::string(252, 'x') + "\r\n-6\n", {-4, -6}},
        {"the most lines", "-6\n" + Repeated("-7\n", 99999), {-6, -7, -7}},
    };
    // Gives each case its own file name ("0", "1", …), so each case starts at the first line of a
    // new file.
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentSet(SIM_ENV_TRACE, writeTrace(std::to_string(index++), c.content).c_str());
        // The trace is opened only now, after the variable names the new file.
        RsnrpzSession session = open();
        for (double expected : c.readings) {
            Reading reading = read(session);
            // An absent line fails only the start. The reopen keeps the place in the same file, so
            // the next reading is the next line; for example, -1 then absent then -3.
            if (std::isnan(expected)) {
                EXPECT_EQ(reading.status, SimStatusSensorRemoved);
                session = open(); // as a host sets the sensor up again
            } else {
                EXPECT_EQ(reading.status, 0);
                EXPECT_NEAR(reading.dbm, expected, 1e-9);
            }
        }
    }
}

// A path beyond the system's code page, as Windows hands it over: UTF-16.
TEST_F(SimulatedLevelTraceTest, APathBeyondTheCodePageIsFollowed)
{
    // The file name is given as UTF-8 bytes and turned into a path by PathFromUtf8. Registering
    // the parent folder lets remove_all clear the folder and the file together.
    std::filesystem::path file = ScratchFolder("powermeter-trace-unicode-" + std::to_string(unique)) /
                                 PathFromUtf8("\xC3\xA9t\xC3\xA9 \xE6\xB8\xAC\xE9\x87\x8F.txt");
    std::ofstream(file, std::ios::binary) << "-9\n-8\n";
    files.push_back(file.parent_path());
    // Sets the variable from the path object itself, not from a narrow copy of it.
    EnvironmentSetPath(SIM_ENV_TRACE, file);
    RsnrpzSession session = open();
    for (double expected : {-9.0, -8.0}) {
        Reading reading = read(session);
        EXPECT_EQ(reading.status, 0);
        EXPECT_NEAR(reading.dbm, expected, 1e-9);
    }
}

// No reopen happens between the failed start and the next one, yet the reading after the absent
// line is -3.
TEST_F(SimulatedLevelTraceTest, AbsentLineFailsOnlyThatReadingEvenWithoutAnOpen)
{
    EnvironmentSet(SIM_ENV_TRACE, writeTrace("dropout", "-1\nabsent\n-3\n").c_str());
    RsnrpzSession session = open();
    EXPECT_NEAR(read(session).dbm, -1, 1e-9);

    // ASSERT, because the checks that follow are only meaningful while the driver sits on the
    // absent line.
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), SimStatusSensorRemoved);
    double values[4];
    int32_t count = -1;
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), SimStatusNotInitiated)
        << "the pulled sensor lost its measurement";

    Reading next = read(session);
    EXPECT_EQ(next.status, 0);
    EXPECT_NEAR(next.dbm, -3, 1e-9);
}

TEST_F(SimulatedLevelTraceTest, LostLineStartsTheMeasurementThenFailsItsPollsAndFetchUntilTheNextStart)
{
    EnvironmentSet(SIM_ENV_TRACE, writeTrace("lost", "-1\nlost\n-3\nLOST\n").c_str());
    RsnrpzSession session = open();
    EXPECT_NEAR(read(session).dbm, -1, 1e-9);

    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0) << "the start finds the sensor";
    // 7 is neither true nor false, so any write by a failed poll shows.
    RsnrpzBoolean complete = 7;
    for (int poll = 0; poll < 4; ++poll)
        EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), SimStatusSensorRemoved);
    EXPECT_EQ(complete, 7) << "a failed poll writes nothing";
    double values[4];
    int32_t count = -1;
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), SimStatusSensorRemoved);
    EXPECT_EQ(count, -1);

    Reading next = read(session);
    EXPECT_EQ(next.status, 0) << "the next start finds it again";
    EXPECT_NEAR(next.dbm, -3, 1e-9);

    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    session = open(); // a host that sets the sensor up again after the failed polls
    EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), 0) << "the reset forgot the loss";
}

TEST_F(SimulatedLevelTraceTest, PlaceSurvivesReopensAndStartsOverForAnotherFileOrAChange)
{
    // The same three levels are used for every file here, so only the path, the file's bytes and
    // the variable decide whether reading continues or starts over.
    const std::string levels = "-1\n-2\n-3\n";
    std::string first = writeTrace("first", levels);
    EnvironmentSet(SIM_ENV_TRACE, first.c_str());
    EXPECT_NEAR(read(open()).dbm, -1, 1e-9);
    EXPECT_NEAR(read(open()).dbm, -2, 1e-9) << "re-opened: carries on";
    // Same name, so the same path, and the same bytes, so the place is kept and the third line is
    // read.
    writeTrace("first", levels);
    EXPECT_NEAR(read(open()).dbm, -3, 1e-9) << "written again with the same bytes: carries on";

    // One more comment line changes the bytes, and the trace starts again at -1.
    writeTrace("first", levels + "# edited\n");
    EXPECT_NEAR(read(open()).dbm, -1, 1e-9) << "changed: starts over";
    EXPECT_NEAR(read(open()).dbm, -2, 1e-9);

    EnvironmentSet(SIM_ENV_TRACE, writeTrace("second", levels).c_str());
    EXPECT_NEAR(read(open()).dbm, -1, 1e-9) << "another file: starts over";
    EnvironmentSet(SIM_ENV_TRACE, first.c_str());
    EXPECT_NEAR(read(open()).dbm, -1, 1e-9) << "the first named again: starts over";

    // Unsetting the variable gives the level the fixture has without a trace, -10 dBm. Naming the
    // file again afterwards starts it over.
    EnvironmentSet(SIM_ENV_TRACE, nullptr);
    EXPECT_NEAR(read(open()).dbm, -10, 1e-9) << "no trace: the set level";
    EnvironmentSet(SIM_ENV_TRACE, first.c_str());
    EXPECT_NEAR(read(open()).dbm, -1, 1e-9) << "named after none: starts over";
}

TEST_F(SimulatedLevelTraceTest, BadFilesAreRefusedAtTheOpenWithFileLineAndFault)
{
    struct Case {
        const char *name;
        bool written;
        std::string content;
        long line;
        std::string fault;
    } cases[] = {
        {"missing", false, "", 0, std::string("cannot be read: ") + std::strerror(ENOENT)},
        {"unit", true, "# levels\n-20\n12 dBm\n", 3, "not a level in dBm, 'absent' or 'lost': 12 dBm"},
        {"overflow", true, "1e999\n", 1, "not a level in dBm, 'absent' or 'lost': 1e999"},
        {"nan", true, "-20\nnan # not a number\n", 2, "not a level in dBm, 'absent' or 'lost': nan"},
        {"infinity", true, "-inf\n", 1, "not a level in dBm, 'absent' or 'lost': -inf"},
        {"comma", true, "-20,5\n", 1, "not a level in dBm, 'absent' or 'lost': -20,5"},
        {"two-signs", true, "+-3\n", 1, "not a level in dBm, 'absent' or 'lost': +-3"},
        {"nul", true, std::string("-20\n-2\0\n", 8), 2, "not a level in dBm, 'absent' or 'lost': -2?"},
        {"absent-and-more", true, "-20\nabsent now\n", 2, "not a level in dBm, 'absent' or 'lost': absent now"},
        {"empty", true, "", 0, "no level in dBm on any line"},
        {"comments-only", true, "# nothing yet\n\n", 0, "no level in dBm on any line"},
        {"absent-only", true, "absent\nabsent\n", 0, "no level in dBm on any line"},
        {"lost-only", true, "lost\nabsent\n", 0, "no level in dBm on any line"},
        {"long-line", true, "-20\n-20 #" + std::string(252, 'x') + "\n", 2, "longer than 256 characters"},
        {"no-line-end", true, "-20\n" + std::string(100000, '1'), 2, "longer than 256 characters"},
        {"many-lines", true, Repeated("-20\n", 100001), 100001, "more than 100000 lines"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The "missing" case takes a scratch path that is never written, so the reason is the
        // system's text for ENOENT.
        std::string path = c.written ? writeTrace(c.name, c.content)
                                     : ScratchFile("powermeter-no-such-trace", ".txt").string();
        EnvironmentSet(SIM_ENV_TRACE, path.c_str());
        // Starts nonzero so the check below proves the refused open wrote 0.
        RsnrpzSession session = 99;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusBadTrace);
        EXPECT_EQ(session, 0u);
        EXPECT_EQ(message(SimStatusBadTrace), RefusalText(path, c.line, c.fault));
    }
    // The refusal does not stick: once the variable is unset, the same resource opens again.
    EnvironmentSet(SIM_ENV_TRACE, nullptr);
    RsnrpzSession session = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0) << "without the trace the sensor opens again";
}

TEST_F(SimulatedLevelTraceTest, LongFileNamesLeaveRoomForTheLineAndTheFault)
{
    // A 150-character name makes the message too long for the text buffer. The expected text keeps
    // the path's last 40 characters, then the line and fault in full, after a leading "Level trace
    // ..." that marks the cut.
    std::string path = writeTrace(std::string(150, 'n'), "-20\noops\n");
    EnvironmentSet(SIM_ENV_TRACE, path.c_str());
    RsnrpzSession session = 0;
    ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusBadTrace);
    std::string text = message(SimStatusBadTrace);
    std::string end = path.substr(path.size() - 40) + " line 2: not a level in dBm, 'absent' or 'lost': oops";
    EXPECT_EQ(text.rfind("Level trace ...", 0), 0u) << text;
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

// With 0.1 dB noise on a -30 dBm line, each value stays within 1 dB of the level. Two values that
// differ show the noise is drawn per value, not once per measurement.
TEST_F(SimulatedLevelTraceTest, TraceLevelsCarryTheNoise)
{
    EnvironmentSet(SIM_ENV_NOISE_DB, "0.1");
    EnvironmentSet(SIM_ENV_TRACE, writeTrace("noisy", "-30\n").c_str());
    RsnrpzSession session = open();
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    double values[4];
    int32_t count = -1;
    ASSERT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), 0);
    for (double value : values)
        EXPECT_NEAR(10.0 * std::log10(value * 1000.0), -30.0, 1.0);
    EXPECT_NE(values[0], values[1]);
}

} // namespace
