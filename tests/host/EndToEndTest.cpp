/* The built powermeter over the simulated sensor beside it: what a test
 * engineer sees on stdout and stderr, and the exit codes. */
#include "commands/ExitCodes.h"
#include "Environment.h"
#include "EndToEndFixture.h"
#include "JsonRecord.h"
#include "ProgramRun.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#endif


namespace {

// A text reading line: an optional minus, digits, exactly three decimals and the unit, as in
// "-20.123 dBm". A line in another unit, or with a limits flag after it, does not fit this shape.
const char DbmLine[] = "-?[0-9]+\\.[0-9]{3} dBm";
// The shape of a UTC time with milliseconds and a trailing Z. Each digit class only bounds the
// shape, not the calendar: "[01][0-9]" also lets a month of 19 through. It checks the form, not
// that the time is real.
const char UtcPattern[] = "20[0-9]{2}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.[0-9]{3}Z";
// A CSV data row: index, UTC time, seconds with three decimals, power with six decimals or the
// words a failed or extreme reading gives, then a flag. The empty first alternative of the last
// group lets a reading within the plug-in's range leave the flag empty.
const std::string CsvRow = "[0-9]+," + std::string(UtcPattern) +
                           ",[0-9]+\\.[0-9]{3},(-?[0-9]+\\.[0-9]{6}|nan|-inf|inf),(|below_minimum|above_maximum)";
// The header when the run adds no offset, limits or other unit. The tests below show that those
// options add or rename columns after it.
const char CsvHeader[] = "index,time_utc,time_s,dbm,flag";
/* The one line read and watch say on stderr over the simulated sensor. */
const char SimulatedNote[] = "powermeter: the driver is the simulated sensor, " POWERMETER_DRIVER_FILE
                             " \\(beside the plug-in\\): these readings are made up\n";

// Any line that opens with a "type" member holding a lower-case word and closes with a brace. The
// pulled-sensor test uses it to prove that no stray plug-in text lands between the records.
const char JsonObject[] = "\\{\"type\":\"[a-z]+\",.*\\}";

/* A member of a JSON object: its text, or its number; "" or NaN when it is
 * missing or of another kind. */
std::string TextOf(const JsonValue &object, const char *name)
{
    // find gives a pointer, null when the member is absent. A missing member and a non-string one
    // both come back as "", so a test expecting "" cannot tell them apart.
    const JsonValue *member = object.find(name);
    return member != nullptr && member->isString() ? member->text : std::string();
}

// NaN for a missing or non-numeric member. NaN equals nothing, so an EXPECT_EQ against any number
// fails instead of passing quietly on a default of 0.
double NumberOf(const JsonValue &object, const char *name)
{
    const JsonValue *member = object.find(name);
    return member != nullptr && member->isNumber() ? member->number : NAN;
}

// Which driver is this: the simulated sensor says so beside the identity.
TEST_F(EndToEndTest, InfoShowsIdentityLimitsAndDriverOfTheDefaultPlugIn)
{
    // No --plugin here: the default plug-in beside the program is used, with the simulated sensor
    // from SetUp.
    ProgramResult result = run({"info"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_TRUE(Contains(result.out, "name       Rohde&Schwarz NRPZ")) << result.out;
    EXPECT_TRUE(Contains(result.out, "model      Rohde&Schwarz NRPZ")) << result.out;
    // " +" takes any column padding between the label and the two limits, so the test does not pin
    // the width of the table.
    EXPECT_TRUE(PatternFound(result.out, "power +-100 +100")) << result.out;
    // The plus of the exponent is escaped; unescaped, "+" would mean "one or more" and the literal
    // 1e+12 would not match.
    EXPECT_TRUE(PatternFound(result.out, "frequency +0 +1e\\+12")) << result.out;
    EXPECT_TRUE(PatternFound(result.out, "duration +0 +1")) << result.out;
    // The identity is on a continuation line indented 11 spaces, the width of "driver     ". The
    // parentheses are escaped because this is a regex.
    EXPECT_TRUE(PatternFound(result.out, "driver     " POWERMETER_DRIVER_FILE
                                         " \\(beside the plug-in\\)\n           simulated sensor \\(not a real sensor\\)\n"))
        << result.out;
    // info writes nothing on stderr, unlike read and watch, which add SimulatedNote.
    EXPECT_EQ(result.err, "");
}

TEST_F(EndToEndTest, ReadTextGivesOneLinePerReadingThenTheSummary)
{
    // Five readings.
    ProgramResult result = run({"read", "-n", "5"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(result.out);
    // Five reading lines plus a seven-line summary: "--" at 5, readings at 6, failed at 7, mean at
    // 8, two lines at 9 and 10 that this test leaves unchecked, then std dev at 11.
    ASSERT_EQ(lines.size(), 5u + 7u) << result.out;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(PatternMatches(lines[i], DbmLine)) << lines[i];
    EXPECT_EQ(lines[5], "--");
    EXPECT_EQ(lines[6], "readings  5");
    EXPECT_EQ(lines[7], "failed    0");
    // The mean is given in dBm and mW, "averaged in linear power": the powers are averaged in mW
    // before they are turned back into dBm.
    EXPECT_TRUE(PatternMatches(lines[8], "mean      -[0-9.]+ dBm = [0-9.e-]+ mW \\(averaged in linear power\\)"))
        << lines[8];
    // Index 11 is the last of the seven summary lines.
    EXPECT_TRUE(Contains(lines[11], "std dev"));
    // Not a terminal: nothing on stderr but errors, and there were none,
    // and the one note that the readings are made up.
    EXPECT_TRUE(PatternMatches(result.err, SimulatedNote)) << result.err;
}

TEST_F(EndToEndTest, ReadCsvIsAHeaderAndRowsOnly)
{
    // CSV on stdout: the summary that text prints is not among these lines.
    ProgramResult result = run({"read", "-n", "3", "--format", "csv"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(result.out);
    // Header plus three rows: anything else on stdout would break the count.
    ASSERT_EQ(lines.size(), 4u) << result.out;
    EXPECT_EQ(lines[0], CsvHeader);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(PatternMatches(lines[i], CsvRow)) << lines[i];
        // Compares the first two characters, the index and its comma. This holds for rows 1 to 9
        // only, which is enough for three rows.
        EXPECT_EQ(lines[i].substr(0, 2), std::to_string(i) + ",");
    }
}

TEST_F(EndToEndTest, ReadJsonIsTheRunThenOneObjectPerReadingEndingWithTheSummary)
{
    // JSON: one run record, three reading records and one summary, five lines in all.
    ProgramResult result = run({"read", "-n", "3", "--format", "json"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    JsonValue record;
    std::string error;
    ASSERT_TRUE(JsonRead(lines[0], record, error)) << error << ": " << lines[0];
    std::vector<std::string> names;
    for (const auto &member : record.members)
        names.push_back(member.first);
    // The whole vector is compared, so the order of the members in the run record is part of the
    // checked output, not only their presence.
    EXPECT_EQ(names, (std::vector<std::string>{"type", "instrument", "model", "power_min_dbm", "power_max_dbm",
                                               "started_utc", "powermeter", "offset_db", "driver", "driver_identity"}))
        << lines[0];
    EXPECT_EQ(TextOf(record, "type"), "run");
    EXPECT_EQ(TextOf(record, "instrument"), "Rohde&Schwarz NRPZ");
    EXPECT_EQ(TextOf(record, "model"), "Rohde&Schwarz NRPZ");
    // Exact equality is fine here: -100 and 100 are exact in a double, and they round-trip through
    // text unchanged.
    EXPECT_EQ(NumberOf(record, "power_min_dbm"), -100.0);
    EXPECT_EQ(NumberOf(record, "power_max_dbm"), 100.0);
    EXPECT_TRUE(PatternMatches(TextOf(record, "started_utc"), UtcPattern)) << lines[0];
    // The program's version is a string of digits and dots, not a JSON number.
    EXPECT_TRUE(PatternMatches(TextOf(record, "powermeter"), "[0-9.]+")) << lines[0];
    EXPECT_EQ(NumberOf(record, "offset_db"), 0.0);
    // The driver is written as a path; ".*" accepts whatever folder comes before the driver file's
    // name.
    EXPECT_TRUE(PatternMatches(TextOf(record, "driver"), ".*" POWERMETER_DRIVER_FILE)) << lines[0];
    EXPECT_EQ(TextOf(record, "driver_identity"), "simulated sensor (not a real sensor)");
    // Whole numbers are written as such.
    EXPECT_TRUE(Contains(lines[0], "\"power_min_dbm\":-100,\"power_max_dbm\":100,")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], "\"offset_db\":0,")) << lines[0];
    // Reading indexes count from 1. The flag is JSON null, not an empty string, when the reading
    // is within the plug-in's range.
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(PatternMatches(lines[i], "\\{\"type\":\"reading\",\"index\":" + std::to_string(i) +
                                             ",\"time_utc\":\"" + UtcPattern +
                                             "\",\"time_s\":[0-9.]+,\"dbm\":-[0-9.]+,\"status\":\"ok\","
                                             "\"flag\":null\\}"))
            << lines[i];
    // "completed" means the count was reached, as against "interrupted" in the Ctrl-C tests.
    EXPECT_TRUE(Contains(lines[4], "{\"type\":\"summary\",\"readings\":3,\"failed\":0,")) << lines[4];
    EXPECT_TRUE(Contains(lines[4], "\"stopped\":\"completed\"}")) << lines[4];
}

TEST_F(EndToEndTest, SameSeedGivesTheSameReadings)
{
    // Both runs start from the seed that SetUp sets in the environment, so the simulated levels
    // repeat.
    std::string first = run({"read", "-n", "3", "--format", "csv"}).out;
    std::string second = run({"read", "-n", "3", "--format", "csv"}).out;
    // The times differ from run to run; the dBm column does not.
    const char times[] = ",[^,]+,[0-9.]+,";
    EXPECT_EQ(PatternReplaced(first, times, ",,"), PatternReplaced(second, times, ",,"));
}

TEST_F(EndToEndTest, UnitsAndTheLimitsFlagsShowInEveryFormat)
{
    // The pattern requires each value in mW to start with 0.00 at the simulator's default level.
    ProgramResult milliwatts = run({"read", "-n", "2", "--unit", "mW"});
    EXPECT_TRUE(PatternFound(milliwatts.out, "^0\\.00[0-9]+ mW\n")) << milliwatts.out;
    ProgramResult watts = run({"read", "-n", "1", "--format", "csv", "--unit", "W"});
    // The power column is named after the unit in lower case, "w" for W.
    EXPECT_EQ(ProgramLines(watts.out)[0], "index,time_utc,time_s,w,flag") << watts.out;

    // This environment value stays set for the rest of this test, so every run below reads below
    // the plug-in's minimum of -100 dBm shown by info.
    EnvironmentSet("RSNRPZ_SIM_LEVEL_DBM", "-105");
    ProgramResult text = run({"read", "-n", "2"});
    // In text, a flag follows the reading after two spaces and names the limit crossed.
    EXPECT_TRUE(Contains(text.out, " dBm  (below the minimum of -100 dBm)\n")) << text.out;
    // The summary counts the readings that fell outside the plug-in's limits: both of the two
    // here.
    EXPECT_TRUE(Contains(text.out, "outside   2 (beyond the plug-in's power limits)\n")) << text.out;
    ProgramResult csv = run({"read", "-n", "1", "--format", "csv"});
    // "-10[45]" leaves room for noise around -105 on either side of a whole dB. The row must end
    // with the flag; with six decimals and an index of 1, it is the first data row.
    EXPECT_TRUE(PatternMatches(ProgramLines(csv.out)[1], "1,.*,-10[45]\\.[0-9]{6},below_minimum"))
        << csv.out;
    ProgramResult json = run({"read", "-n", "1", "--format", "json"});
    EXPECT_TRUE(Contains(json.out, "\"flag\":\"below_minimum\"}")) << json.out;
    // The JSON summary carries the same count under its own name.
    EXPECT_TRUE(Contains(json.out, "\"outside_plugin_range\":1,")) << json.out;
}

TEST_F(EndToEndTest, OneReadingHasNoStandardDeviation)
{
    // One reading has no spread, so std dev is shown as n/a instead of 0.
    ProgramResult text = run({"read", "-n", "1"});
    EXPECT_TRUE(Contains(text.out, "std dev   n/a (one reading)\n")) << text.out;
    ProgramResult json = run({"read", "-n", "1", "--format", "json"});
    // JSON writes null for the missing value, not 0 or NaN.
    EXPECT_TRUE(Contains(json.out, "\"stddev_db\":null")) << json.out;
}

// Readings start an interval apart, measured from when each began: never
// sooner. The times written are when each ended, so a slow reading on a
// busy machine can move one; the span of the run cannot be shorter.
TEST_F(EndToEndTest, IntervalPacesTheReadings)
{
    // Three readings one second apart, in CSV so that time_s can be read per row.
    ProgramResult result = run({"read", "-n", "3", "--interval", "1", "--format", "csv"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(result.out);
    ASSERT_EQ(lines.size(), 4u) << result.out;
    // The text after the second comma is time_s followed by the rest of the row; stod stops at the
    // next comma. For example, "3,T,2.041,-20.1," gives 2.041.
    auto seconds = [&](int row) {
        const std::string &line = lines[static_cast<std::size_t>(row)];
        return std::stod(line.substr(line.find(',', line.find(',') + 1) + 1));
    };
    // Readings 1 and 3 start two intervals, 2 s, apart. Row times are end times, so row 3 minus
    // row 1 is at least 2 s minus the length of reading 1. The 1.6 s bound allows 0.4 s for that
    // reading.
    EXPECT_GE(seconds(3) - seconds(1), 1.6) << result.out;
    EXPECT_TRUE(PatternMatches(result.err, SimulatedNote)) << result.err;
}

TEST_F(EndToEndTest, PaceThatCannotBeHeldIsSaidOnce)
{
    // A reading takes 8 apertures: 0.4 s, longer than the 0.1 s asked for.
    EnvironmentSet("RSNRPZ_SIM_APERTURE_MS", "50");
    // Each reading takes longer than the interval, so every reading overruns.
    ProgramResult result = run({"read", "-n", "3", "--interval", "0.1", "--format", "json"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    // Every reading overruns, yet the warning appears once, not per reading.
    EXPECT_EQ(Count(result.err, "longer than the interval of 0.1 s"), 1) << result.err;
    // The pace record names the first reading that overran and writes the interval with three
    // decimals.
    EXPECT_EQ(Count(result.out, "{\"type\":\"pace\",\"index\":1,\"interval_s\":0.100,"), 1) << result.out;

    // A first reading that fails took its time setting the sensor up again:
    // the pace is said at the first good reading that overran instead.
    std::ofstream(scratch / "levels.txt") << "absent\n-20\n";
    // The trace file gives the simulated sensor one entry per reading: the first makes it absent,
    // the next gives -20.
    EnvironmentSet("RSNRPZ_SIM_TRACE", (scratch / "levels.txt").string().c_str());
    result = run({"read", "-n", "3", "--interval", "0.1", "--format", "json"});
    // One failed reading sets ExitReadingFailed even though the readings after it succeed.
    EXPECT_EQ(result.exitCode, ExitReadingFailed) << result.err;
    EXPECT_EQ(Count(result.err, "longer than the interval of 0.1 s"), 1) << result.err;
    // The pace is now tied to index 2, the first good reading that overran, not the failed first
    // one.
    EXPECT_EQ(Count(result.out, "{\"type\":\"pace\",\"index\":2,\"interval_s\":0.100,"), 1) << result.out;
}

TEST_F(EndToEndTest, DurationEndsTheRun)
{
    // No -n: the duration alone ends the run. Ending this way still counts as "completed", not
    // "interrupted".
    ProgramResult alone = run({"read", "--duration", "0.5", "--format", "json"});
    EXPECT_EQ(alone.exitCode, ExitSuccess) << alone.err;
    EXPECT_TRUE(Contains(alone.out, "\"stopped\":\"completed\"}")) << alone.out;
    EXPECT_GE(Count(alone.out, "\"type\":\"reading\""), 1) << alone.out;
    // Count and duration together: two quick readings end the run long before 60 s, so the test
    // does not wait.
    ProgramResult counted = run({"read", "-n", "2", "--duration", "60"});
    EXPECT_TRUE(Contains(counted.out, "readings  2\n")) << "the count comes first: " << counted.out;
}

TEST_F(EndToEndTest, ARunIsPlottedWhenItEndsAndAgainFromItsFile)
{
    fs::path log = scratch / "run.jsonl";
    fs::path live = scratch / "live.svg";
    fs::path later = scratch / "later.svg";
    // One run both logs JSON to a file and draws a chart once it ends.
    ProgramResult read = run({"read", "-n", "4", "--format", "json", "-o", log.string(), "--plot", live.string()});
    EXPECT_EQ(read.exitCode, ExitSuccess) << read.err;
    // The note naming the chart and its reading count goes to stderr.
    EXPECT_TRUE(Contains(read.err, "powermeter: wrote " + live.string() + " (4 readings)")) << read.err;
    // The plot command redraws the same run from the JSON log alone.
    ProgramResult plot = run({"plot", log.string(), "-o", later.string()});
    EXPECT_EQ(plot.exitCode, ExitSuccess) << plot.err;
    for (const fs::path &chart : {live, later}) {
        std::string svg = ProgramReadFile(chart);
        EXPECT_NE(svg.find("<svg"), std::string::npos) << chart;
        // The instrument's "&" must be escaped as &amp; in SVG, which is XML; a raw "&" would make
        // the file invalid.
        EXPECT_NE(svg.find("Rohde&amp;Schwarz NRPZ"), std::string::npos) << "titled with the instrument: " << chart;
    }
    // The chart path is checked before any reading is taken, so a bad path ends the run with
    // ExitOutputFailed and no readings.
    EXPECT_EQ(run({"read", "-n", "1", "--plot", (scratch / "no-such-folder" / "a.svg").string()}).exitCode,
              ExitOutputFailed)
        << "a chart that cannot be written is refused before the run";
}

TEST_F(EndToEndTest, InfoSpeaksJson)
{
    // The format word is given in upper case and still accepted.
    ProgramResult info = run({"info", "--format", "JSON"});
    EXPECT_EQ(info.exitCode, ExitSuccess) << info.err;
    JsonValue value;
    std::string error;
    ASSERT_TRUE(JsonRead(info.out, value, error)) << error << ": " << info.out;
    EXPECT_EQ(value.find("name")->text, "Rohde&Schwarz NRPZ");
    EXPECT_EQ(value.find("power_max_dbm")->number, 100.0);
    // 1e12 is exact in a double, so equality holds after parsing.
    EXPECT_EQ(value.find("frequency_max")->number, 1e12);
    EXPECT_EQ(value.find("driver_identity")->text, "simulated sensor (not a real sensor)") << info.out;
}

TEST_F(EndToEndTest, CheckSpeaksJson)
{
    // --live calls the entry points on the simulated sensor as well as looking them up.
    ProgramResult check = run({"check", plugin().string(), "--live", "--format", "json"});
    EXPECT_EQ(check.exitCode, ExitSuccess) << check.out;
    JsonValue value;
    std::string error;
    ASSERT_TRUE(JsonRead(check.out, value, error)) << error << ": " << check.out;
    EXPECT_TRUE(value.find("loaded")->boolean);
    EXPECT_TRUE(value.find("driver_beside_plugin")->boolean);
    EXPECT_TRUE(value.find("entry_points")->find("PowerMeterDurationSet")->boolean);
    EXPECT_EQ(value.find("identity")->find("EquipmentName")->text, "Rohde&Schwarz NRPZ");
    // Each live step records the value it returned; EquipmentSetup returns 0 on success.
    EXPECT_EQ(value.find("live")->find("steps")->find("EquipmentSetup")->number, 0.0);
    // The third call of PowerMeterPower must have given a number.
    EXPECT_TRUE(value.find("live")->find("steps")->find("PowerMeterPower #3")->isNumber());
    EXPECT_EQ(value.find("result")->text, "ok: all 14 entry points found");

    // A file that does not exist. The ".so" name is used on every platform, since failing to load
    // is all that is tested.
    ProgramResult bad = run({"check", (scratch / "nothing.so").string(), "--format", "json"});
    // Unlike the earlier checks, this one exits with ExitPluginUnusable, and the JSON still parses
    // and says why.
    EXPECT_EQ(bad.exitCode, ExitPluginUnusable);
    ASSERT_TRUE(JsonRead(bad.out, value, error)) << error << ": " << bad.out;
    EXPECT_FALSE(value.find("loaded")->boolean);
    EXPECT_TRUE(value.find("load_error")->isString());
}

TEST_F(EndToEndTest, AbsentSensorEndsTheRunWithAClearMessage)
{
    // The simulated sensor reports no device, so EquipmentSetup fails.
    EnvironmentSet("RSNRPZ_SIM_ABSENT", "1");
    // read and watch share this failure: each is checked under its own trace.
    for (const char *command : {"read", "watch"}) {
        SCOPED_TRACE(command);
        ProgramResult result = run({command});
        EXPECT_EQ(result.exitCode, ExitSetupFailed);
        EXPECT_TRUE(Contains(result.err, "sensor set-up failed (EquipmentSetup returned -1)")) << result.err;
        // The plug-in's own lines, each shown by the host on stderr.
        EXPECT_TRUE(Contains(result.err, "plugin: Error: No NRP-Z sensor found on USB\n"
                                         "plugin: Cannot open NRP_Z11 USB Power Meter\n"
                                         "plugin:\n"
                                         "plugin: Hit any key to continue\n"))
            << result.err;
        // No data reaches stdout when set-up fails.
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(EndToEndTest, RawPlugInOutputKeepsThePlugInsBytesOnStdout)
{
    EnvironmentSet("RSNRPZ_SIM_ABSENT", "1");
    // With --raw-plugin-output, the plug-in's text goes to stdout unprefixed instead of to stderr.
    ProgramResult result = run({"read", "--raw-plugin-output"});
    EXPECT_EQ(result.exitCode, ExitSetupFailed);
    EXPECT_TRUE(Contains(result.out, "Error: No NRP-Z sensor found on USB\nCannot open NRP_Z11 USB Power Meter\n"))
        << result.out;
    // The lines are not also copied, prefixed, to stderr.
    EXPECT_FALSE(Contains(result.err, "plugin: ")) << result.err;
}

// Every line of stdout is a JSON object: the plug-in's lines come as
// message records tied to their reading, with the sensor's news.
TEST_F(EndToEndTest, SensorPulledMidRunKeepsJsonValidAndSaysWhenItIsLostAndBack)
{
    // The sensor disappears after two readings and comes back 1.5 s later.
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "2");
    EnvironmentSet("RSNRPZ_SIM_BACK_AFTER_MS", "1500");
    ProgramResult result = run({"read", "-n", "5", "--format", "json"});
    EXPECT_EQ(result.exitCode, ExitReadingFailed) << result.err;
    std::vector<std::string> readings;
    std::vector<std::string> others;
    for (const std::string &line : ProgramLines(result.out)) {
        // Every stdout line must be a typed JSON object; the lines are then split into reading
        // records and all others.
        ASSERT_TRUE(PatternMatches(line, JsonObject)) << line;
        (Contains(line, "\"type\":\"reading\"") ? readings : others).push_back(line);
    }
    // Five reading records, including the failed one: a failure still writes a record.
    ASSERT_EQ(readings.size(), 5u) << result.out;
    // Reading 3 is the first after the sensor went away, and it is written as failed.
    EXPECT_TRUE(Contains(readings[2], "\"index\":3,") && Contains(readings[2], "\"status\":\"failed\""))
        << readings[2];
    // By reading 4 the sensor has been set up again.
    EXPECT_TRUE(Contains(readings[3], "\"status\":\"ok\"")) << readings[3];
    // The plug-in's messages become records tied to their reading index, with the phase in which
    // they were printed: "reading" or "setup".
    EXPECT_TRUE(Contains(result.out, "{\"type\":\"message\",\"index\":3,\"during\":\"reading\","
                                     "\"text\":\"Error: Connection to the sensor lost: the sensor was removed\"}\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "{\"type\":\"message\",\"index\":3,\"during\":\"setup\","
                                     "\"text\":\"Cannot open NRP_Z11 USB Power Meter\"}\n"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "{\"type\":\"sensor\",\"index\":3,\"state\":\"lost\"}\n")) << result.out;
    // after_s of 1.x or 2.x fits a return at 1500 ms followed by once-a-second set-up retries.
    EXPECT_TRUE(PatternFound(result.out, "\\{\"type\":\"sensor\",\"index\":3,\"state\":\"back\","
                                         "\"after_s\":[12]\\.[0-9],\"retries\":[0-9]+\\}"))
        << result.out;
    // The summary is the last non-reading line and counts one failure.
    EXPECT_TRUE(Contains(others.back(), "{\"type\":\"summary\",\"readings\":5,\"failed\":1,")) << others.back();
    // The same, said once each on stderr.
    EXPECT_TRUE(Contains(result.err, "plugin: Error: Connection to the sensor lost: the sensor was removed\n"))
        << result.err;
    // The lost note names the reading and the entry point that failed, and says how often set-up
    // is retried.
    EXPECT_TRUE(Contains(result.err, "powermeter: sensor lost after reading 3 (PowerMeterReset returned -1); "
                                     "setting it up again once a second\n"))
        << result.err;
    EXPECT_TRUE(PatternFound(result.err, "powermeter: sensor set up again after [12] s\n")) << result.err;
    // Each state change is announced once, however many retries happen in between.
    EXPECT_EQ(Count(result.err, "powermeter: sensor lost"), 1) << "lost is said once";
    EXPECT_EQ(Count(result.err, "set up again after"), 1) << "back is said once";
}

TEST_F(EndToEndTest, CsvOnStdoutStaysValidWhileThePlugInFails)
{
    // Lost after the first reading and back 300 ms later, so the third reading succeeds.
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "1");
    EnvironmentSet("RSNRPZ_SIM_BACK_AFTER_MS", "300");
    ProgramResult result = run({"read", "-n", "3", "--format", "csv"});
    EXPECT_EQ(result.exitCode, ExitReadingFailed);
    std::vector<std::string> lines = ProgramLines(result.out);
    // A failure does not add or remove CSV lines: header plus three rows.
    ASSERT_EQ(lines.size(), 4u) << result.out;
    EXPECT_EQ(lines[0], CsvHeader);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(PatternMatches(lines[i], CsvRow)) << lines[i];
    // The failed second reading keeps its row, with nan as its power.
    EXPECT_TRUE(PatternMatches(lines[2], "2,[^,]+,[0-9.]+,nan,")) << lines[2];
    EXPECT_TRUE(Contains(result.err, "plugin: Error: Connection to the sensor lost")) << result.err;
}

TEST_F(EndToEndTest, OutputFileStaysCleanWhileThePlugInPrintsItsErrors)
{
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "1");
    EnvironmentSet("RSNRPZ_SIM_BACK_AFTER_MS", "300");
    fs::path csv = scratch / "run.csv";
    // Data goes to a file, so stdout gets the text summary instead.
    ProgramResult result = run({"read", "-n", "3", "--format", "csv", "--output", csv.string()});
    EXPECT_EQ(result.exitCode, ExitReadingFailed);
    std::vector<std::string> lines = ProgramLines(ProgramReadFile(csv));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], CsvHeader);
    EXPECT_TRUE(PatternMatches(lines[1], CsvRow)) << lines[1];
    EXPECT_TRUE(PatternMatches(lines[2], "2,[^,]+,[0-9.]+,nan,")) << lines[2];
    EXPECT_TRUE(PatternMatches(lines[3], CsvRow)) << lines[3];
    // The screen gets the summary; the plug-in's lines are on stderr.
    EXPECT_TRUE(Contains(result.out, "readings  3\nfailed    1\n")) << result.out;
    EXPECT_FALSE(Contains(result.out, "Error")) << result.out;
    EXPECT_TRUE(Contains(result.err, "plugin: Error: Connection to the sensor lost")) << result.err;
}

TEST_F(EndToEndTest, FailedSetUpLeavesTheOutputFileUntouched)
{
    // Set-up will fail, so neither run ever takes a reading.
    EnvironmentSet("RSNRPZ_SIM_ABSENT", "1");
    fs::path existing = scratch / "keep.csv";
    {
        // Binary mode keeps the line ending as "\n" on Windows, so the exact comparison below
        // holds.
        std::ofstream file(existing, std::ios::binary);
        file << "precious\n";
    }
    fs::path fresh = scratch / "new.csv";
    // An existing output file is not opened for writing, truncated or replaced when set-up fails.
    EXPECT_EQ(run({"read", "--format", "csv", "-o", existing.string()}).exitCode, ExitSetupFailed);
    EXPECT_EQ(run({"read", "--format", "csv", "-o", fresh.string()}).exitCode, ExitSetupFailed);
    EXPECT_EQ(ProgramReadFile(existing), "precious\n");
    // A new output file is not created at all.
    EXPECT_FALSE(fs::exists(fresh)) << "no file is made for a run that never started";
}

TEST_F(EndToEndTest, AppendAddsToALogWithOneHeader)
{
    fs::path csv = scratch / "log.csv";
    // The loop variable shadows the fixture's run method, hence this->run.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(this->run({"read", "-n", "2", "--format", "csv", "-o", csv.string(), "--append"}).exitCode,
                  ExitSuccess);
    std::vector<std::string> lines = ProgramLines(ProgramReadFile(csv));
    // One header plus two runs of two rows each: 1 + 2 + 2 = 5.
    ASSERT_EQ(lines.size(), 5u) << ProgramReadFile(csv);
    EXPECT_EQ(lines[0], CsvHeader);
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(PatternMatches(lines[i], CsvRow)) << lines[i];
}

// Rows under a header of other columns would be misread: an offset, or
// another unit, is refused before the file or the sensor is touched.
TEST_F(EndToEndTest, AppendRefusesALogOfOtherColumns)
{
    fs::path csv = scratch / "log.csv";
    // The first run, without --append, creates the log with the plain columns.
    ASSERT_EQ(run({"read", "-n", "1", "--format", "csv", "-o", csv.string()}).exitCode, ExitSuccess);
    const std::string before = ProgramReadFile(csv);
    // --offset adds an offset_db column, and --unit mW renames the power column. Either way the
    // header would differ from the log's.
    for (const std::vector<std::string> &extra :
         {std::vector<std::string>{"--offset", "30"}, std::vector<std::string>{"--unit", "mW"}}) {
        std::vector<std::string> arguments = {"read", "-n", "1", "--format", "csv", "-o", csv.string(), "--append"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ProgramResult result = run(arguments);
        // Refused as a usage error, with both column lists named so the reader can compare them.
        EXPECT_EQ(result.exitCode, ExitUsage);
        EXPECT_TRUE(Contains(result.err, "it holds CSV with the columns index,time_utc,time_s,dbm,flag; this run writes "
                                         "CSV with the columns index,time_utc,time_s,"))
            << result.err;
        // The log is byte for byte as it was before.
        EXPECT_EQ(ProgramReadFile(csv), before);
    }
    // A run with matching columns still appends, so the refusal above came from the columns alone.
    EXPECT_EQ(run({"read", "-n", "1", "--format", "csv", "-o", csv.string(), "--append"}).exitCode, ExitSuccess);
}

TEST_F(EndToEndTest, UnwritableOutputFileIsRefusedBeforeTheSensorIsTouched)
{
    // The folder does not exist, so the file cannot be opened.
    ProgramResult result = run({"read", "--output", (scratch / "no-such-folder" / "run.csv").string()});
    EXPECT_EQ(result.exitCode, ExitOutputFailed);
    EXPECT_TRUE(Contains(result.err, "cannot write")) << result.err;
    // Nothing reaches stdout because the run never starts.
    EXPECT_EQ(result.out, "");
}

TEST_F(EndToEndTest, WatchFallsBackToOneLinePerReadingWithoutATerminal)
{
    // Stdout is a pipe here, not a terminal.
    ProgramResult result = run({"watch", "-n", "3"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(result.out);
    // At least three reading lines and the "--" that opens the summary.
    ASSERT_GE(lines.size(), 4u) << result.out;
    // Each line carries its index, the reading, and the running min, max and mean so far.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(PatternMatches(
            lines[i], std::to_string(i + 1) + " -[0-9.]+ dBm  min -[0-9.]+  max -[0-9.]+  mean -[0-9.]+"))
            << lines[i];
    EXPECT_EQ(lines[3], "--");
    // ESC "[" starts every cursor control sequence, so none may appear in a pipe.
    EXPECT_FALSE(Contains(result.out, "\033[")) << "no cursor codes in a pipe";
}

TEST_F(EndToEndTest, CheckFindsAllFourteenAndAnswersLive)
{
    ProgramResult result = run({"check", plugin().string(), "--live"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.out;
    EXPECT_TRUE(Contains(result.out, "entry points: 14 of 14 found")) << result.out;
    EXPECT_TRUE(Contains(result.out, "driver    " POWERMETER_DRIVER_FILE " (beside the plug-in)\n")) << result.out;
    EXPECT_FALSE(Contains(result.out, "MISSING")) << result.out;
    EXPECT_TRUE(PatternFound(result.out, "PowerMeterFrequencyMaximum +1e\\+12")) << result.out;
    // The live step's returned value and its meaning, in a padded column.
    EXPECT_TRUE(Contains(result.out, "EquipmentSetup               0 (sensor ready)")) << result.out;
    EXPECT_TRUE(PatternFound(result.out, "PowerMeterPower #3 +-[0-9.]+ dBm")) << result.out;
    EXPECT_TRUE(Contains(result.out, "result    ok: all 14 entry points found")) << result.out;
}

// check alone probes the plug-in beside the program, and names the
// simulated sensor as its driver, in text and JSON.
TEST_F(EndToEndTest, CheckAloneNamesThePlugInBesideTheProgramAndTheSimulatedSensor)
{
    // With no path, check looks for the plug-in beside the program: the line shows its full path.
    ProgramResult check = run({"check"});
    EXPECT_EQ(check.exitCode, ExitSuccess) << check.out;
    EXPECT_TRUE(Contains(check.out, "plug-in   " + plugin().string() + "\n")) << check.out;
    EXPECT_TRUE(Contains(check.out, "driver    " POWERMETER_DRIVER_FILE " (beside the plug-in)\n"
                                    "          simulated sensor (not a real sensor)\n"))
        << check.out;
    ProgramResult json = run({"check", "--format", "JSON"});
    JsonValue value;
    std::string error;
    ASSERT_TRUE(JsonRead(json.out, value, error)) << error << json.out;
    EXPECT_EQ(value.find("driver_identity")->text, "simulated sensor (not a real sensor)") << json.out;
}

TEST_F(EndToEndTest, CheckLiveWithoutASensorFailsAtSetUp)
{
    // EquipmentSetup returns -1 as in the read test. check indents the plug-in's lines under the
    // step and exits with ExitSetupFailed.
    EnvironmentSet("RSNRPZ_SIM_ABSENT", "1");
    ProgramResult result = run({"check", plugin().string(), "--live"});
    EXPECT_EQ(result.exitCode, ExitSetupFailed) << result.out;
    EXPECT_TRUE(Contains(result.out, "EquipmentSetup               -1 (failed)\n"
                                     "    plugin: Error: No NRP-Z sensor found on USB\n"))
        << result.out;
}

// What is not a usable plug-in ends the command with exit 3 and says why.
struct UnusableCase {
    // Used as the test's name by the INSTANTIATE lambda below, so each name must be unique and a
    // valid gtest name.
    const char *name;
    // Which file the test makes or points at before running the command.
    enum class File { AloneWithoutItsDriver, Absent, TheDriver, NoLibrary } file;
    std::vector<std::string> arguments; /* "@": the file */
    bool saidOnStdout;                  /* check reports on stdout, the others on stderr */
    std::vector<std::string> said;     /* each in the report; "@": the file */
    const char *pattern;                /* a regex found in the report, or nullptr */
    bool nothingOnStdout;
};

// EndToEndTest's scratch folder and run, with a case from UnusableCases per instance.
class UnusablePlugInTest : public EndToEndTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusablePlugInTest, ExitsThreeSayingWhy)
{
    const UnusableCase &c = GetParam();
    fs::path file;
    switch (c.file) {
    case UnusableCase::File::AloneWithoutItsDriver:
        // A copy of the real plug-in alone in the scratch folder, where its driver is not beside
        // it.
        file = scratch / plugin().filename();
        fs::copy_file(plugin(), file);
        break;
    case UnusableCase::File::Absent:
        file = scratch / "nothing-here.dll";
        break;
    case UnusableCase::File::TheDriver:
        // A perfectly good library, but not a power-meter plug-in.
        file = ProgramFolder() / POWERMETER_DRIVER_FILE;
        break;
    case UnusableCase::File::NoLibrary:
        // The "bad-" prefix keeps the plug-in's platform extension on a file of plain text.
        file = scratch / ("bad-" + plugin().filename().string());
        std::ofstream(file) << "this is not a library\n";
        break;
    }
    // text is taken by value, so replace edits a copy. Only the first '@' in each string is
    // replaced; every case uses at most one.
    auto withFile = [&](std::string text) {
        std::size_t at = text.find('@');
        return at == std::string::npos ? text : text.replace(at, 1, file.string());
    };
    std::vector<std::string> arguments;
    for (const std::string &argument : c.arguments)
        arguments.push_back(withFile(argument));
    ProgramResult result = run(arguments);
    EXPECT_EQ(result.exitCode, ExitPluginUnusable) << result.out << result.err;
    // check reports on stdout, info and read on stderr, as each case's saidOnStdout says.
    const std::string &report = c.saidOnStdout ? result.out : result.err;
    for (const std::string &said : c.said)
        EXPECT_TRUE(Contains(report, withFile(said))) << report;
    if (c.pattern != nullptr) {
        EXPECT_TRUE(PatternFound(report, c.pattern)) << report;
    }
    if (c.nothingOnStdout) {
        EXPECT_EQ(result.out, "");
    }
}

// Four ways a file is not a usable plug-in, each checked for exit code 3 and its own message.
const UnusableCase UnusableCases[] = {
    {"AloneWithoutItsDriver", UnusableCase::File::AloneWithoutItsDriver, {"info", "--plugin", "@"}, false,
     {"cannot load plug-in @", POWERMETER_DRIVER_FILE " is not beside the plug-in"}, nullptr, true},
    {"MissingFile", UnusableCase::File::Absent, {"read", "--plugin", "@"}, false, {"@: no such file"}, nullptr, false},
    {"LibraryWithoutTheEntryPoints", UnusableCase::File::TheDriver, {"check", "@"}, true,
     {"load      ok", "entry points: 0 of 14 found", "result    14 missing: EquipmentSetup, PowerMeterReset,"},
     "PowerMeterDurationSet +MISSING", false},
    {"FileThatIsNoLibrary", UnusableCase::File::NoLibrary, {"check", "@"}, true,
     {"load      failed: ", "result    not loaded"}, nullptr, false},
};

// Each instance is named from its case's name field, not numbered.
INSTANTIATE_TEST_SUITE_P(EndToEnd, UnusablePlugInTest, ::testing::ValuesIn(UnusableCases),
                         [](const ::testing::TestParamInfo<UnusableCase> &info) { return std::string(info.param.name); });

TEST_F(EndToEndTest, FullDiskStopsTheRunAtTheFirstReadingAndSaysWhere)
{
    // Skipped on Windows outside Wine, where FullDevice gives "".
    if (FullDevice().empty())
        GTEST_SKIP() << "no device here that refuses every write";
    // Text output to a file that refuses every write.
    ProgramResult toFile = run({"read", "-n", "3", "-o", FullDevice()});
    EXPECT_EQ(toFile.exitCode, ExitOutputFailed) << toFile.err;
    EXPECT_TRUE(Contains(toFile.err, "powermeter: cannot write to " + FullDevice() + ": ")) << toFile.err;
    // The reading that met the full device is not in the file: it is not counted.
    EXPECT_TRUE(Contains(toFile.err, "; no reading was recorded\n")) << toFile.err;
    // The summary still goes to stdout and says why the run stopped at 0 readings.
    EXPECT_TRUE(Contains(toFile.out, "readings  0 (stopped: the output could not be written)")) << toFile.out;

    // The message expected below names standard output, so this run's stdout goes to the full
    // device.
    ProgramResult toStdout = ProgramRun({"read", "-n", "3", "--format", "csv"}, scratch, "", FullDevice());
    EXPECT_EQ(toStdout.exitCode, ExitOutputFailed) << toStdout.err;
    EXPECT_TRUE(Contains(toStdout.err, "powermeter: cannot write to standard output: ")) << toStdout.err;
}

#if !defined(_WIN32)
TEST_F(EndToEndTest, ReaderThatStopsReadingEndsTheRunQuietly)
{
    std::string program = ProgramPath().string();
    // head exits after two lines, leaving powermeter writing into a closed pipe. The pipeline's
    // status is head's.
    std::string command = "\"" + program + "\" read --continuous --format csv 2>\"" + (scratch / "err").string() +
                          "\" | head -n 2 >\"" + (scratch / "out").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Header plus one row.
    EXPECT_EQ(ProgramLines(ProgramReadFile(scratch / "out")).size(), 2u);
    std::string err = ProgramReadFile(scratch / "err");
    // stderr holds only the simulated-sensor note: the closed pipe causes no error message.
    EXPECT_TRUE(PatternMatches(err, SimulatedNote)) << err;
}

TEST_F(EndToEndTest, CtrlCEndsAContinuousRunWithItsSummary)
{
    // --foreground: timeout otherwise signals its whole process group as
    // well, and a second SIGINT on a loaded machine ends the run at once.
    ProgramResult result = ProgramRun({"read", "--continuous", "--format", "json"}, scratch,
                                      "timeout --foreground --preserve-status -s INT 1 ");
    // An interrupted continuous run ends with success and its summary.
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(result.out);
    ASSERT_FALSE(lines.empty());
    // The last stdout line is the summary, stopped as "interrupted".
    EXPECT_TRUE(Contains(lines.back(), "\"stopped\":\"interrupted\"}")) << lines.back();
}

TEST_F(EndToEndTest, CtrlCDuringASlowReadingIsAcknowledgedAndSetsNothingUp)
{
    // A reading takes 8 apertures: 3.2 s. Ctrl-C comes during the first.
    EnvironmentSet("RSNRPZ_SIM_APERTURE_MS", "400");
    ProgramResult result = ProgramRun({"read", "--continuous"}, scratch, "timeout --foreground --preserve-status -s INT 1 ");
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    // The run says it will finish the current reading rather than stopping at once.
    EXPECT_TRUE(Contains(result.err, "powermeter: stopping after the reading in progress")) << result.err;
    // That one reading is completed and counted, and no new set-up starts.
    EXPECT_TRUE(Contains(result.out, "readings  1 (stopped by Ctrl-C)")) << result.out;
}

// watch on a terminal (a pseudo-terminal from script(1)), two Ctrl-Cs: the
// program ends at once and the cursor it hid is shown again.
TEST_F(EndToEndTest, SecondCtrlCEndsWatchAtOnceWithTheCursorShown)
{
    // Skipped where script(1) is absent.
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script(1) is not installed";
    // A reading takes 3 s: the second Ctrl-C, after the grace time, comes
    // while the run still waits for it.
    EnvironmentSet("RSNRPZ_SIM_APERTURE_MS", "3000");
    // A shell script that starts watch in the background, interrupts it at 1 s and again 1.2 s
    // later, then prints its exit status.
    fs::path steps = scratch / "ctrl-c.sh";
    {
        std::ofstream file(steps);
        file << "\"$1\" watch & p=$!\nsleep 1; kill -INT $p; sleep 1.2; kill -INT $p\nwait $p\necho \"status $?\"\n";
    }
    std::string program = ProgramPath().string();
    // script runs the steps on a pseudo-terminal: -q quiet, -f flush, -e return the child's
    // status, -c the command. The typescript goes to /dev/null, and what the terminal showed is
    // captured to "screen".
    std::string command = "script -qfec \"sh '" + steps.string() + "' '" + program + "'\" /dev/null >\"" +
                          (scratch / "screen").string() + "\" 2>&1";
    std::system(command.c_str());
    std::string screen = ProgramReadFile(scratch / "screen");
    // "?25l" hides the cursor and "?25h" shows it. The last show must come after the first hide.
    std::size_t hidden = screen.find("\033[?25l");
    std::size_t shown = screen.rfind("\033[?25h");
    ASSERT_NE(hidden, std::string::npos) << screen;
    ASSERT_NE(shown, std::string::npos) << "cursor left hidden: " << screen;
    EXPECT_LT(hidden, shown);
    EXPECT_TRUE(Contains(screen, "stopping after the reading in progress")) << screen;
    // 130 is 128 plus SIGINT's number 2: the program ended on the signal.
    EXPECT_TRUE(Contains(screen, "status 130")) << screen;
    // No summary: the second Ctrl-C ends watch before the reading completes.
    EXPECT_FALSE(Contains(screen, "readings  ")) << "no summary: the second Ctrl-C ends it at once";
}
#endif

} // namespace

namespace {

// Only a new suite name: the same fixture as EndToEndTest.
class OffsetAndLimitsTest : public EndToEndTest {};

/* The power column of a text, CSV or JSON reading line. */
double PowerOf(const std::string &line)
{
    // The patterns are tried in turn: JSON, CSV, then a whole text line. The anchors keep the text
    // summary lines from matching. For example, "1,T,0.1,-20.000000," gives -20.
    for (const char *pattern : {"\"dbm\":(-?[0-9.]+)", "^[0-9]+,[^,]+,[^,]+,(-?[0-9.]+),", "^(-?[0-9.]+) dBm$"}) {
        std::vector<std::string> found = PatternGroups(line, pattern);
        if (!found.empty())
            return std::stod(found[1]);
    }
    // NaN when no pattern fits, which makes the EXPECT_NEAR below fail.
    return NAN;
}

// The same seeded readings with and without --offset 30: each 30 dB
// higher, in every format, and the offset written with the data.
TEST_F(OffsetAndLimitsTest, OffsetIsAddedToEveryReadingAndRecordedInEveryFormat)
{
    struct Case {
        const char *format;
        std::size_t first; /* the first reading's line */
        const char *recorded;
    } const cases[] = {
        {"text", 0, "offset    +30 dB (added to every reading)"},
        {"csv", 1, "index,time_utc,time_s,dbm,flag,offset_db"},
        {"json", 1, "\"offset_db\":30,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        // The same seed is set before each of the two runs, so their readings pair up index by
        // index.
        EnvironmentSimulatedSensor("42");
        ProgramResult plain = run({"read", "-n", "3", "--format", c.format});
        EnvironmentSimulatedSensor("42");
        ProgramResult offset = run({"read", "-n", "3", "--format", c.format, "--offset", "30"});
        ASSERT_EQ(offset.exitCode, ExitSuccess) << offset.err;
        std::vector<std::string> before = ProgramLines(plain.out);
        std::vector<std::string> after = ProgramLines(offset.out);
        // Lines from first through first + 2 must exist in the run with the offset.
        ASSERT_GE(after.size(), c.first + 3) << offset.out;
        for (std::size_t i = c.first; i < c.first + 3; ++i) {
            // Each reading is exactly 30 dB higher, within rounding of the printed decimals.
            EXPECT_NEAR(PowerOf(after[i]) - PowerOf(before[i]), 30.0, 1e-9) << before[i] << "\n" << after[i];
            if (std::string(c.format) == "csv") {
                // In CSV the offset is the last column of every row.
                EXPECT_EQ(after[i].substr(after[i].rfind(',')), ",30") << after[i];
            }
        }
        EXPECT_TRUE(Contains(offset.out, c.recorded)) << offset.out;
        // JSON says there was none; text and CSV stay as they always were.
        if (std::string(c.format) == "json") {
            EXPECT_TRUE(Contains(plain.out, "\"offset_db\":0,")) << plain.out;
        } else {
            // Without --offset, text and CSV carry no offset at all.
            EXPECT_FALSE(Contains(plain.out, "offset")) << plain.out;
        }
    }
}

// A production script's question: ten readings, is the mean (or every
// reading) within the limits? The exit code answers it.
TEST_F(OffsetAndLimitsTest, LimitsGiveAVerdictAndAnExitCodeOfTheirOwn)
{
    // Level -20 dBm with 0.02 dB of noise keeps every reading well inside the 1 dB windows below.
    EnvironmentSet("RSNRPZ_SIM_LEVEL_DBM", "-20");
    EnvironmentSet("RSNRPZ_SIM_NOISE_DB", "0.02");
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char *verdict;
    } const cases[] = {
        {{"--limits", "-20.5,-19.5"}, ExitSuccess, "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -"},
        {{"--limits", "-19.5,-19"}, ExitLimitsFailed, "on the mean: FAIL (mean -"},
        {{"--limits=-19.5,-19", "--limit-on", "Every"}, ExitLimitsFailed,
         "limits    -19.5 to -19 dBm on every reading: FAIL (reading 1: -"},
        {{"--limits", "-20.5,-19.5", "--limit-on", "every"}, ExitSuccess, "on every reading: PASS (all 5 within)"},
        {{"--limits", "10.6,11", "--offset", "30.5"}, ExitLimitsFailed, "dBm, below 10.6)"},
        {{"--limits", "10.4,10.6", "--offset", "30.5"}, ExitSuccess, "PASS (mean 10."},
    };
    // The offset cases: -20 + 30.5 = 10.5, below the window from 10.6 to 11, so it fails, and
    // inside the window from 10.4 to 10.6, so it passes.
    for (const Case &c : cases) {
        std::vector<std::string> arguments = {"read", "-n", "5"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // The second argument labels the case: the limit values, or "--limit-on" where the limits
        // come as one "--limits=" argument.
        SCOPED_TRACE(c.arguments[1]);
        ProgramResult result = run(arguments);
        // Limit failures have an exit code of their own, ExitLimitsFailed, apart from reading
        // failures.
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out;
        EXPECT_TRUE(Contains(result.out, c.verdict)) << result.out;
    }
    // JSON's summary carries the limits and the verdict.
    ProgramResult json = run({"read", "-n", "2", "--format", "json", "--limits", "-19.5,-19"});
    EXPECT_EQ(json.exitCode, ExitLimitsFailed);
    // Under the mean rule, verdict_index is null and verdict_dbm is the mean, about -20. The
    // summary is the last line of stdout.
    EXPECT_TRUE(PatternFound(json.out, "\"limit_low_dbm\":-19.5,\"limit_high_dbm\":-19,"
                                       "\"limit_on\":\"mean\",\"verdict\":\"fail\","
                                       "\"verdict_dbm\":-20\\.[0-9]{6},\"verdict_index\":null\\}\n$"))
        << json.out;
}

/* Help read through a pipe (as man pages and pagers take it): 80 columns,
 * grouped, no CLI11 notes, and the examples before the exit codes. */
TEST_F(EndToEndTest, HelpFitsEightyColumnsWhenPipedAndEndsWithExamples)
{
    // The top-level help and that of each command.
    const std::vector<std::vector<std::string>> helps = {
        {"--help"}, {"info", "--help"}, {"read", "--help"}, {"watch", "-h"},
        {"check", "--help"}, {"plot", "--help"}, {"trace", "--help"},
    };
    for (const std::vector<std::string> &arguments : helps) {
        SCOPED_TRACE(arguments[0]);
        ProgramResult help = run(arguments);
        EXPECT_EQ(help.exitCode, ExitSuccess) << help.err;
        for (const std::string &line : ProgramLines(help.out)) {
            std::size_t columns = 0;
            // Counts UTF-8 code points, not bytes: continuation bytes (10xxxxxx) are skipped, so a
            // two-byte "±" counts as one column.
            for (char c : line)
                columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
            EXPECT_LE(columns, 80U) << line;
        }
        // These words mark option notes of the CLI11 parser, which the help must not show.
        EXPECT_FALSE(Contains(help.out, "Excludes") || Contains(help.out, "Needs:")) << help.out;
        std::size_t examples = help.out.find("\nExamples:\n");
        ASSERT_NE(examples, std::string::npos) << help.out;
        EXPECT_LT(examples, help.out.find("\nExit codes:\n"));
        // At least two example command lines, indented four spaces, after "Examples:".
        EXPECT_GE(Count(help.out.substr(examples), "\n    powermeter "), 2) << help.out;
    }
    ProgramResult read = run({"read", "--help"});
    for (const char *group : {"\nReadings:\n", "\nOutput:\n", "\nLimits:\n", "\nPlug-in:\n", "\nHelp:\n"})
        EXPECT_TRUE(Contains(read.out, group)) << group << read.out;
    // Groups are listed before "Help:".
    EXPECT_LT(read.out.find("\nReadings:\n"), read.out.find("\nHelp:\n")) << "help comes last";
}

/* Word values in any case; unit words by SI case. */
TEST_F(EndToEndTest, WordValuesAreTakenInAnyCase)
{
    // Word values in mixed case: Forever, CSV, mw and Every.
    ProgramResult csv = run({"read", "-n", "2", "--wait-for-sensor", "Forever", "--format", "CSV", "--unit", "mw",
                             "--limits", "-21,-19", "--limit-on", "Every"});
    // Only a usage error is ruled out; the limits verdict may still set another exit code.
    EXPECT_NE(csv.exitCode, ExitUsage) << csv.err;
    // rfind at position 0 is a starts-with test: the power column keeps the unit as written, "mw".
    EXPECT_EQ(ProgramLines(csv.out)[0].rfind("index,time_utc,time_s,mw,", 0), 0U) << csv.out;
    // "MW" is megawatts in SI case, which is not offered, so it is refused with nothing on stdout.
    ProgramResult megawatts = run({"read", "-n", "1", "--unit", "MW"});
    EXPECT_EQ(megawatts.exitCode, ExitUsage);
    EXPECT_EQ(megawatts.out, "");
}

// With data on stdout the verdict is said on stderr; the data record the
// limits and flag the readings outside them, CSV and JSON alike.
TEST_F(OffsetAndLimitsTest, AVerdictTravelsWithTheDataAndIsSaidOnStderr)
{
    EnvironmentSet("RSNRPZ_SIM_LEVEL_DBM", "-20");
    EnvironmentSet("RSNRPZ_SIM_NOISE_DB", "0.02");
    struct Case {
        const char *format;
        const char *recorded; /* the limits in the data */
        const char *flagged;  /* a reading flagged below them */
    } const cases[] = {
        {"csv", "index,time_utc,time_s,dbm,flag,limit_low_dbm,limit_high_dbm,limit_on\n", ",low,-19.5,-19,every\n"},
        {"json", "\"limit_low_dbm\":-19.5,\"limit_high_dbm\":-19,\"limit_on\":\"every\",\"verdict\":\"fail\"",
         "\"flag\":\"low\"}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        ProgramResult result = run({"read", "-n", "3", "--format", c.format, "--limits=-19.5,-19", "--limit-on", "every"});
        EXPECT_EQ(result.exitCode, ExitLimitsFailed);
        // On stderr the verdict line has no column padding, unlike the text summary.
        EXPECT_TRUE(Contains(result.err, "limits -19.5 to -19 dBm on every reading: FAIL (reading 1: -")) << result.err;
        EXPECT_TRUE(Contains(result.out, c.recorded)) << result.out;
        // All three readings are below -19.5, so each is flagged.
        EXPECT_EQ(Count(result.out, c.flagged), 3) << result.out;
    }
    ProgramResult pass = run({"read", "-n", "2", "--format", "csv", "--limits=-21,-19"});
    EXPECT_EQ(pass.exitCode, ExitSuccess);
    EXPECT_TRUE(Contains(pass.err, "on the mean: PASS")) << pass.err;
    // The mean rule flags no reading: each row's flag is empty, followed by the limits and the
    // rule.
    EXPECT_EQ(Count(pass.out, ",-21,-19,mean\n"), 2) << "the mean rule flags no reading: " << pass.out;
}

// --offset 0 is recorded like any other, so runs of any offsets append into
// one log and the chart names each; a log without the columns a run needs
// is refused with both headers named.
TEST_F(OffsetAndLimitsTest, RunsOfOtherOffsetsAppendIntoOneLogAndOldLogsAreRefusedClearly)
{
    std::string log = (scratch / "log.csv").string();
    // Three runs with different offsets append into one log.
    for (const char *offset : {"30", "0", "20"}) {
        SCOPED_TRACE(offset);
        ProgramResult result = run({"read", "-n", "2", "--format", "csv", "--offset", offset, "-o", log, "--append"});
        ASSERT_EQ(result.exitCode, ExitSuccess) << result.err;
    }
    std::string text = ProgramReadFile(log);
    // One header in all, from the first run.
    EXPECT_EQ(Count(text, "index,"), 1) << text;
    int zeroOffsets = 0;
    // Only the offset-0 rows end in ",0": ",30" and ",20" end in "30" and "20". The size guard
    // keeps short lines out of compare.
    for (const std::string &line : ProgramLines(text)) // CRLF on Windows
        zeroOffsets += line.size() > 2 && line.compare(line.size() - 2, 2, ",0") == 0 ? 1 : 0;
    EXPECT_EQ(zeroOffsets, 2) << "--offset 0 recorded: " << text;
    ASSERT_EQ(run({"plot", log, "-o", (scratch / "log.svg").string()}).exitCode, ExitSuccess);
    // The chart lists every offset in order, with sign.
    EXPECT_TRUE(Contains(ProgramReadFile(scratch / "log.svg"), "offsets +30, 0, +20 dB"));

    std::string old = (scratch / "old.csv").string();
    ASSERT_EQ(run({"read", "-n", "2", "--format", "csv", "-o", old}).exitCode, ExitSuccess);
    // The old log lacks the limit columns this run would write, so the append is refused.
    ProgramResult refused = run({"read", "-n", "2", "--format", "csv", "--limits=-21,-19", "-o", old, "--append"});
    EXPECT_EQ(refused.exitCode, ExitUsage);
    EXPECT_TRUE(Contains(refused.err, "it holds CSV with the columns index,time_utc,time_s,dbm,flag; this run writes "
                                      "CSV with the columns index,time_utc,time_s,dbm,flag,limit_low_dbm,"
                                      "limit_high_dbm,limit_on"))
        << refused.err;
    // Header plus two rows: three newlines, nothing appended.
    EXPECT_EQ(Count(ProgramReadFile(old), "\n"), 3) << "the old log untouched";
}

} // namespace

