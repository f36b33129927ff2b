/*
 * Checks the functions that turn readings and run totals into text, CSV and JSON lines. A
 * ReadingLine carries index, UTC time, elapsed seconds, dBm and the plug-in range flag, and
 * optionally a pass flag from PassFlagOf; each formatter renders it in the chosen PowerUnit, and
 * CsvColumns adds offset and limit columns. ReadingStatistics gathers readings for the summaries,
 * while LimitJudge, fed the same readings with 1-based indices, yields the LimitVerdict that
 * FormatTextVerdict and FormatJsonSummary report. JSON strings are also required to read back
 * through JsonRead.
 */
#include "JsonRecord.h"
#include "formats/JsonText.h"
#include "formats/ReadingFormat.h"
#include "formats/UtcTime.h"

#include "NonFinite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// A fixed time_utc string, so that every expected line can be written out literally.
const char Utc[] = "2026-12-11T16:21:47.123Z";

// One dBm value and range flag, with the text, CSV and JSON lines each formatter must produce from
// it.
struct ReadingCase {
    double dbm;
    LimitFlag flag;
    const char *text;
    const char *csv;
    const char *json;
};

TEST(ReadingFormatTest, EachFormatWritesEveryKindOfReading)
{
    // Text gives dBm to 3 decimals and CSV and JSON give 6, while time_s 0.15 is written 0.150.
    // NaN is "failed" in text, nan in CSV, and a null dbm with status failed in JSON. Infinities
    // keep their sign in CSV and get status -inf or +inf with a null dbm in JSON.
    const ReadingCase cases[] = {
        {-20.0031754, LimitFlag::Inside, "-20.003 dBm\n", "3,2026-12-11T16:21:47.123Z,0.150,-20.003175,\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":-20.003175,\"status\":\"ok\",\"flag\":null}\n"},
        {0.0, LimitFlag::Inside, "0.000 dBm\n", "3,2026-12-11T16:21:47.123Z,0.150,0.000000,\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":0.000000,\"status\":\"ok\",\"flag\":null}\n"},
        {NotANumber, LimitFlag::Inside, "failed\n", "3,2026-12-11T16:21:47.123Z,0.150,nan,\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":null,\"status\":\"failed\",\"flag\":null}\n"},
        {-Infinity, LimitFlag::Inside, "-inf dBm\n", "3,2026-12-11T16:21:47.123Z,0.150,-inf,\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":null,\"status\":\"-inf\",\"flag\":null}\n"},
        {Infinity, LimitFlag::Inside, "inf dBm\n", "3,2026-12-11T16:21:47.123Z,0.150,inf,\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":null,\"status\":\"+inf\",\"flag\":null}\n"},
        {-105.0, LimitFlag::BelowMinimum, "-105.000 dBm  (below the minimum of -100 dBm)\n",
         "3,2026-12-11T16:21:47.123Z,0.150,-105.000000,below_minimum\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":-105.000000,\"status\":\"ok\",\"flag\":\"below_minimum\"}\n"},
        {101.5, LimitFlag::AboveMaximum, "101.500 dBm  (above the maximum of 100 dBm)\n",
         "3,2026-12-11T16:21:47.123Z,0.150,101.500000,above_maximum\n",
         "{\"type\":\"reading\",\"index\":3,\"time_utc\":\"2026-12-11T16:21:47.123Z\",\"time_s\":0.150,"
         "\"dbm\":101.500000,\"status\":\"ok\",\"flag\":\"above_maximum\"}\n"},
    };
    for (const ReadingCase &c : cases) {
        SCOPED_TRACE(c.text);
        // Fields in order: index 3, UTC text, 0.15 s elapsed, the dBm value and the range flag.
        ReadingLine line{3, Utc, 0.15, c.dbm, c.flag};
        // With a default-constructed PowerLimits, the expected out-of-range texts name -100 and
        // 100 dBm.
        EXPECT_EQ(FormatTextReading(line, PowerUnit::Dbm, PowerLimits()), c.text);
        EXPECT_EQ(FormatCsvReading(line, PowerUnit::Dbm), c.csv);
        EXPECT_EQ(FormatJsonReading(line), c.json);
    }
    EXPECT_EQ(FormatCsvHeader(PowerUnit::Dbm), "index,time_utc,time_s,dbm,flag\n");
}

struct UnitCase {
    PowerUnit unit;
    const char *text;
    const char *csv;
    const char *header;
};

TEST(ReadingFormatTest, TextAndCsvWriteTheUnitAskedFor)
{
    // -20 dBm is 0.01 mW and 1e-05 W. Milliwatts and watts are written in short general form, not
    // dBm's fixed 6 decimals, and the CSV header names the column after the unit.
    const UnitCase cases[] = {
        {PowerUnit::Dbm, "-20.000 dBm\n", "1,2026-12-11T16:21:47.123Z,0.150,-20.000000,\n",
         "index,time_utc,time_s,dbm,flag\n"},
        {PowerUnit::Milliwatt, "0.01 mW\n", "1,2026-12-11T16:21:47.123Z,0.150,0.01,\n",
         "index,time_utc,time_s,mw,flag\n"},
        {PowerUnit::Watt, "1e-05 W\n", "1,2026-12-11T16:21:47.123Z,0.150,1e-05,\n", "index,time_utc,time_s,w,flag\n"},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(c.header);
        ReadingLine line{1, Utc, 0.15, -20.0, LimitFlag::Inside};
        EXPECT_EQ(FormatTextReading(line, c.unit, PowerLimits()), c.text);
        EXPECT_EQ(FormatCsvReading(line, c.unit), c.csv);
        EXPECT_EQ(FormatCsvHeader(c.unit), c.header);
    }
    ReadingLine failed{1, Utc, 0.15, NotANumber, LimitFlag::Inside};
    // A failed reading is written as nan in CSV whatever the unit.
    EXPECT_EQ(FormatCsvReading(failed, PowerUnit::Milliwatt), "1,2026-12-11T16:21:47.123Z,0.150,nan,\n");
}

TEST(ReadingFormatTest, FlagsOnlyFiniteReadingsBeyondTheLimits)
{
    // The bounds are inclusive: exactly -100 is inside, while -100.001 is below.
    EXPECT_EQ(LimitFlagOf(-100.0, -100.0, 100.0), LimitFlag::Inside);
    EXPECT_EQ(LimitFlagOf(-100.001, -100.0, 100.0), LimitFlag::BelowMinimum);
    EXPECT_EQ(LimitFlagOf(100.001, -100.0, 100.0), LimitFlag::AboveMaximum);
    // NaN gets no side, since its failure already shows in the status.
    EXPECT_EQ(LimitFlagOf(NotANumber, -100.0, 100.0), LimitFlag::Inside);
    EXPECT_EQ(LimitFlagOf(-Infinity, -100.0, 100.0), LimitFlag::Inside) << "-inf is its own status";
}

TEST(ReadingFormatTest, UtcTimeIsIsoWithMilliseconds)
{
    using namespace std::chrono;
    // Epoch seconds plus 123 ms; the milliseconds are written as three digits, and the epoch
    // itself gives .000.
    system_clock::time_point time{seconds(1797006107) + milliseconds(123)};
    EXPECT_EQ(FormatUtc(time), "2026-12-11T16:21:47.123Z");
    EXPECT_EQ(FormatUtc(system_clock::time_point{seconds(0)}), "1970-01-01T00:00:00.000Z");
}

// Adds each value without the second argument that marks a reading as outside the plug-in range,
// and returns the totals.
ReadingStatistics StatisticsOf(std::initializer_list<double> readings)
{
    ReadingStatistics statistics;
    for (double dbm : readings)
        statistics.add(dbm);
    return statistics;
}

TEST(ReadingFormatTest, TextSummaryGivesCountsMeanInBothUnitsAndSpread)
{
    // 0 dBm is 1 mW and 10 dBm is 10 mW, so the linear mean is 5.5 mW = 10*log10(5.5) = 7.404 dBm.
    // The std dev is taken on the dB values: sqrt((25+25)/(2-1)) = 7.071. The NaN counts as a
    // reading and as failed, but it is left out of the figures.
    std::string summary = FormatTextSummary(StatisticsOf({0.0, 10.0, NotANumber}), RunEnd::Completed);
    EXPECT_EQ(summary, "--\n"
                       "readings  3\n"
                       "failed    1\n"
                       "mean      7.404 dBm = 5.5 mW (averaged in linear power)\n"
                       "minimum   0.000 dBm\n"
                       "maximum   10.000 dBm\n"
                       "std dev   7.071 dB\n");
}

TEST(ReadingFormatTest, TextSummarySaysHowTheRunEndedAndWhatWasLeftOut)
{
    // NaN and -inf leave no finite reading, so one line replaces the figures, and -inf is counted
    // apart from the failures.
    std::string summary = FormatTextSummary(StatisticsOf({NotANumber, -Infinity}), RunEnd::Interrupted);
    EXPECT_EQ(summary, "--\n"
                       "readings  2 (stopped by Ctrl-C)\n"
                       "failed    1\n"
                       "infinite  1 (not in the figures below)\n"
                       "no readings to average\n");
}

TEST(ReadingFormatTest, OneReadingHasNoSpreadAndReadingsOutsideTheLimitsAreCounted)
{
    ReadingStatistics statistics;
    // true marks the reading as outside the plug-in's power limits. -105 dBm is 10^-10.5 mW =
    // 3.16228e-11 mW, and a single reading has no sample standard deviation.
    statistics.add(-105.0, true);
    EXPECT_EQ(FormatTextSummary(statistics, RunEnd::Completed), "--\n"
                                                                 "readings  1\n"
                                                                 "failed    0\n"
                                                                 "outside   1 (beyond the plug-in's power limits)\n"
                                                                 "mean      -105.000 dBm = 3.16228e-11 mW "
                                                                 "(averaged in linear power)\n"
                                                                 "minimum   -105.000 dBm\n"
                                                                 "maximum   -105.000 dBm\n"
                                                                 "std dev   n/a (one reading)\n");
    std::string json = FormatJsonSummary(statistics, RunEnd::Completed);
    EXPECT_NE(json.find("\"outside_plugin_range\":1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"stddev_db\":null,"), std::string::npos) << json;
}

TEST(ReadingFormatTest, JsonSummaryHasNullForFiguresItCannotGive)
{
    // Each figure that needs a finite reading becomes null while the counts stay numbers; the run
    // end is written as interrupted or completed.
    EXPECT_EQ(FormatJsonSummary(StatisticsOf({NotANumber}), RunEnd::Interrupted),
              "{\"type\":\"summary\",\"readings\":1,\"failed\":1,\"infinite\":0,\"outside_plugin_range\":0,"
              "\"mean_dbm\":null,\"mean_mw\":null,\"min_dbm\":null,\"max_dbm\":null,\"stddev_db\":null,"
              "\"stopped\":\"interrupted\"}\n");
    // The same 0 and 10 dBm as the text summary, here at 6 decimals, with mean_mw 5.5 in short
    // form.
    EXPECT_EQ(FormatJsonSummary(StatisticsOf({0.0, 10.0}), RunEnd::Completed),
              "{\"type\":\"summary\",\"readings\":2,\"failed\":0,\"infinite\":0,\"outside_plugin_range\":0,"
              "\"mean_dbm\":7.403627,\"mean_mw\":5.5,\"min_dbm\":0.000000,\"max_dbm\":10.000000,"
              "\"stddev_db\":7.071068,\"stopped\":\"completed\"}\n");
}

TEST(ReadingFormatTest, RunAndPaceRecords)
{
    // The quotes in the instrument name must be escaped. Limits and offset come out in short form
    // (-100, 0), the empty driver strings become null, and the version comes from the
    // POWERMETER_VERSION macro.
    RunDescription run{"Rohde&Schwarz \"NRPZ\"", "NRPZ", {-100.0, 100.0}, Utc, 0.0, "", ""};
    EXPECT_EQ(FormatJsonRun(run), "{\"type\":\"run\",\"instrument\":\"Rohde&Schwarz \\\"NRPZ\\\"\",\"model\":\"NRPZ\","
                                  "\"power_min_dbm\":-100,\"power_max_dbm\":100,"
                                  "\"started_utc\":\"2026-12-11T16:21:47.123Z\",\"powermeter\":\"" POWERMETER_VERSION
                                  "\",\"offset_db\":0,\"driver\":null,\"driver_identity\":null}\n");
    // Interval and duration are written with three decimals.
    EXPECT_EQ(FormatJsonPace(5, 0.25, 0.412), "{\"type\":\"pace\",\"index\":5,\"interval_s\":0.250,\"took_s\":0.412}\n");
}

// What the plug-in prints goes into JSON as it came: escaped where JSON
// wants it, and every byte that starts no valid UTF-8 as U+FFFD, so that
// the line still reads back.
TEST(ReadingFormatTest, JsonStringsEscapeAndReplaceWhatIsNoUtf8)
{
    struct {
        const char *what;
        const char *text;
        const char *json;
    } const cases[] = {
        {"plain", "Error: x", "\"Error: x\""},
        {"escapes", "a\"b\\c\r\n\t\x01\x7f", "\"a\\\"b\\\\c\\r\\n\\t\\u0001\\u007f\""},
        {"UTF-8 kept", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c", "\"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\x8c\""},
        {"Latin-1 byte", "caf\xe9", "\"caf\\ufffd\""},
        {"overlong slash", "\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"surrogate", "\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
        {"cut by the end", "ok\xe2\x82", "\"ok\\ufffd\\ufffd\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each byte that starts no valid sequence becomes its own U+FFFD. The overlong pair gives
        // two, the encoded surrogate three, and the sequence cut by the end two; JsonRead must
        // then accept the result.
        const std::string json = FormatJsonString(c.text);
        EXPECT_EQ(json, c.json);
        JsonValue value;
        std::string error;
        EXPECT_TRUE(JsonRead(json, value, error)) << error;
    }
}

} // namespace

namespace {

// The offset travels with the data: a CSV column of its own on every row,
// the run record in JSON, a summary line in text; none without one.
TEST(ReadingFormatTest, OffsetIsWrittenWithTheData)
{
    ReadingLine line{3, "2026-12-11T16:21:47.123Z", 0.25, 10.5, LimitFlag::Inside};
    // CsvColumns holds whether an offset was given, its value and the pass limits; a default
    // PassLimits adds no limit columns.
    CsvColumns offset{true, 30.5, PassLimits()};
    EXPECT_EQ(FormatCsvHeader(PowerUnit::Dbm, offset), "index,time_utc,time_s,dbm,flag,offset_db\n");
    // The flag field stays empty, so the offset follows two commas, written in short form as 30.5.
    EXPECT_EQ(FormatCsvReading(line, PowerUnit::Dbm, offset), "3,2026-12-11T16:21:47.123Z,0.250,10.500000,,30.5\n");
    EXPECT_EQ(FormatCsvReading(line, PowerUnit::Dbm), "3,2026-12-11T16:21:47.123Z,0.250,10.500000,\n");
    // An offset of 0 given is recorded as any other.
    EXPECT_EQ(FormatCsvReading(line, PowerUnit::Dbm, {true, 0.0, PassLimits()}),
              "3,2026-12-11T16:21:47.123Z,0.250,10.500000,,0\n");
    // The text line shows the offset's sign, and an offset of 0 gives no line at all, unlike CSV,
    // where a given 0 is still written.
    EXPECT_EQ(FormatTextOffset(30.5), "offset    +30.5 dB (added to every reading)\n");
    EXPECT_EQ(FormatTextOffset(-1.25), "offset    -1.25 dB (added to every reading)\n");
    EXPECT_EQ(FormatTextOffset(0.0), "");
    RunDescription run;
    // The offset, the driver path and its identity go into the run record, with the backslashes
    // escaped.
    run.offsetDb = -0.1;
    run.driver = "C:\\bin\\rsnrpz_32.dll";
    run.driverIdentity = "company R&S";
    std::string json = FormatJsonRun(run);
    EXPECT_NE(json.find(",\"offset_db\":-0.1,\"driver\":\"C:\\\\bin\\\\rsnrpz_32.dll\","
                        "\"driver_identity\":\"company R&S\"}\n"),
              std::string::npos)
        << json;
}

struct VerdictCase {
    const char *what;
    LimitRule rule;
    std::vector<double> readings;
    bool pass;
    const char *text; /* the summary's line */
};

// On the mean and on every reading, at the bounds (inside), just past
// them, with a failed reading, and with none at all.
TEST(LimitVerdictTest, VerdictsAndTheFigureThatDecided)
{
    const double nan = std::nan("");
    // Judging uses the value as shown to 3 decimals: -19.4996 shows -19.500 and passes, while
    // -19.4994 shows -19.499 and fails. The mean of -21 and -19 is taken in linear power,
    // 10*log10((7.943e-3+12.589e-3)/2) = -19.886, so it passes though both readings lie outside.
    // Under every, a failed reading counts as outside and no readings fails, while the mean rule
    // skips NaN.
    const VerdictCase cases[] = {
        {"mean on the low bound", LimitRule::Mean, {-20.5}, true,
         "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -20.500 dBm)\n"},
        {"mean on the high bound", LimitRule::Mean, {-19.5, -19.5}, true,
         "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -19.500 dBm)\n"},
        {"mean shown as the bound", LimitRule::Mean, {-19.4996}, true,
         "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -19.500 dBm)\n"},
        {"mean just above", LimitRule::Mean, {-19.4994}, false,
         "limits    -20.5 to -19.5 dBm on the mean: FAIL (mean -19.499 dBm, above -19.5)\n"},
        {"mean inside, a reading outside", LimitRule::Mean, {-21.0, -19.0}, true,
         "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -19.886 dBm)\n"},
        {"mean leaves a failed reading out", LimitRule::Mean, {nan, -20.0}, true,
         "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -20.000 dBm)\n"},
        {"no reading to average", LimitRule::Mean, {nan}, false,
         "limits    -20.5 to -19.5 dBm on the mean: FAIL (no reading to average)\n"},
        {"every on both bounds", LimitRule::Every, {-20.5, -19.5}, true,
         "limits    -20.5 to -19.5 dBm on every reading: PASS (all 2 within)\n"},
        {"every, shown as the bounds", LimitRule::Every, {-20.5004, -19.4996}, true,
         "limits    -20.5 to -19.5 dBm on every reading: PASS (all 2 within)\n"},
        {"every, a thousandth past a bound", LimitRule::Every, {-20.5006}, false,
         "limits    -20.5 to -19.5 dBm on every reading: FAIL (reading 1: -20.501 dBm, below -20.5; 1 of 1 outside)\n"},
        {"every, two below", LimitRule::Every, {-20.0, -20.6, -21.0}, false,
         "limits    -20.5 to -19.5 dBm on every reading: FAIL (reading 2: -20.600 dBm, below -20.5; 2 of 3 outside)\n"},
        {"every, a failed reading", LimitRule::Every, {-20.0, nan}, false,
         "limits    -20.5 to -19.5 dBm on every reading: FAIL (reading 2: failed; 1 of 2 outside)\n"},
        {"every, -inf", LimitRule::Every, {-std::numeric_limits<double>::infinity()}, false,
         "limits    -20.5 to -19.5 dBm on every reading: FAIL (reading 1: -inf dBm, below -20.5; 1 of 1 outside)\n"},
        {"every, no readings", LimitRule::Every, {}, false,
         "limits    -20.5 to -19.5 dBm on every reading: FAIL (no readings)\n"},
    };
    for (const VerdictCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Given as enabled, low bound, high bound and rule.
        PassLimits limits{true, -20.5, -19.5, c.rule};
        LimitJudge judge(limits);
        ReadingStatistics statistics;
        long index = 0;
        for (double dbm : c.readings) {
            statistics.add(dbm);
            // The judge gets 1-based indices, which the FAIL text reports as "reading N".
            judge.add(++index, dbm);
        }
        LimitVerdict verdict = judge.verdict(statistics);
        EXPECT_EQ(verdict.pass, c.pass);
        // The count from the statistics gives the M in "N of M outside" and in "all M within".
        EXPECT_EQ(FormatTextVerdict(limits, verdict, statistics.count()), c.text);
    }
}

// Under --limit-on every a reading outside the limits is flagged in CSV and
// JSON (the plug-in's own range first), the CSV rows carry the limits; the
// mean rule flags nothing.
TEST(LimitVerdictTest, ReadingsOutsideTheLimitsAreFlaggedAndTheLimitsRecorded)
{
    const double nan = std::nan("");
    PassLimits every{true, -20.5, -19.5, LimitRule::Every};
    PassLimits mean{true, -20.5, -19.5, LimitRule::Mean};
    struct FlagCase {
        const char *what;
        double dbm;
        LimitFlag range;
        const PassLimits *limits;
        const char *csvFlag;
        const char *jsonFlag;
    };
    // Under every, a reading beyond the limits is flagged low or high. A plug-in range flag wins
    // over it, a failed reading gets neither flag, and the mean rule leaves the flag empty here.
    const FlagCase cases[] = {
        {"inside", -20.0, LimitFlag::Inside, &every, "", "null"},
        {"below", -20.6, LimitFlag::Inside, &every, "low", "\"low\""},
        {"above", -19.4, LimitFlag::Inside, &every, "high", "\"high\""},
        {"on the bound as shown", -19.4996, LimitFlag::Inside, &every, "", "null"},
        {"failed: no side", nan, LimitFlag::Inside, &every, "", "null"},
        {"the plug-in's range first", -150.0, LimitFlag::BelowMinimum, &every, "below_minimum", "\"below_minimum\""},
        {"the mean rule flags no reading", -25.0, LimitFlag::Inside, &mean, "", "null"},
    };
    for (const FlagCase &c : cases) {
        SCOPED_TRACE(c.what);
        ReadingLine line{7, "2026-12-11T16:21:47.123Z", 1.5, c.dbm, c.range};
        line.pass = PassFlagOf(c.dbm, *c.limits);
        // No offset is given, so the row ends with the flag followed by the low bound, the high
        // bound and the rule name.
        std::string csv = FormatCsvReading(line, PowerUnit::Dbm, {false, 0.0, *c.limits});
        std::string rule = c.limits->rule == LimitRule::Every ? "every" : "mean";
        EXPECT_NE(csv.find(std::string(",") + c.csvFlag + ",-20.5,-19.5," + rule + "\n"), std::string::npos) << csv;
        std::string json = FormatJsonReading(line);
        EXPECT_NE(json.find(std::string("\"flag\":") + c.jsonFlag + "}"), std::string::npos) << json;
    }
    // The header adds the offset and limit columns in that order, after the column named for the
    // unit.
    EXPECT_EQ(FormatCsvHeader(PowerUnit::Milliwatt, {true, 20.0, every}),
              "index,time_utc,time_s,mw,flag,offset_db,limit_low_dbm,limit_high_dbm,limit_on\n");
}

TEST(LimitVerdictTest, JsonSummaryCarriesTheLimitsOnlyWhenGiven)
{
    ReadingStatistics statistics;
    statistics.add(-20.0);
    PassLimits none;
    LimitJudge noJudge(none);
    // With no limits, the four-argument summary must equal the two-argument one, so no limit keys
    // appear.
    EXPECT_EQ(FormatJsonSummary(statistics, RunEnd::Completed, none, noJudge.verdict(statistics)),
              FormatJsonSummary(statistics, RunEnd::Completed));
    PassLimits every{true, -19.5, -19.0, LimitRule::Every};
    LimitJudge judge(every);
    judge.add(1, -20.0);
    std::string json = FormatJsonSummary(statistics, RunEnd::Completed, every, judge.verdict(statistics));
    // -19.0 is written as -19. verdict_dbm and verdict_index name the reading that decided the
    // failure, here reading 1 at -20 dBm.
    EXPECT_NE(json.find(",\"stopped\":\"completed\",\"limit_low_dbm\":-19.5,\"limit_high_dbm\":-19,\"limit_on\":\"every\","
                        "\"verdict\":\"fail\",\"verdict_dbm\":-20.000000,\"verdict_index\":1}\n"),
              std::string::npos)
        << json;
}

} // namespace
