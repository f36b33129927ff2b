/*
 * Checks that RunFileLoadText and RunFileLoad turn the CSV and JSON Lines runs written by the
 * reading formats back into PlotData points, along with their instrument, date, power limits and
 * offset. Bad input must be reported with the file name and the line. One test writes readings
 * with the FormatCsv and FormatJson functions and reads them back, so the writer and the reader
 * are checked against each other. The last tests drive the whole plot command through
 * CommandLineRun, with stderr captured at descriptor 2, and check the exit code and message for
 * each way a run or a chart can fail. Files are made in a ScratchTest folder with write() and
 * named with path().
 */
#include "cli/CommandLine.h"
#include "commands/ExitCodes.h"
#include "formats/ReadingFormat.h"
#include "NonFinite.h"
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"
#include "Scratch.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

/* NaN equals NaN here: a failed reading must come back failed. */
bool SameDbm(double a, double b)
{
    // NaN matches only NaN. The exact comparison is what lets two equal infinities match, since
    // their difference would be NaN, and the 1e-9 tolerance covers decimal round-off in finite
    // values.
    return std::isnan(a) ? std::isnan(b) : a == b || std::fabs(a - b) < 1e-9;
}

// A point as the loader should give it: x in seconds from time_s, and power in dBm whatever unit
// the file used.
struct ExpectedReading {
    double seconds;
    double dbm;
};

// One readable file: its text, the points expected, and the instrument, date and power limits
// taken from it; NaN limits mean the file gave none.
struct GoodCase {
    const char *name;
    const char *text;
    std::vector<ExpectedReading> points;
    const char *instrument;
    const char *date;
    double minimum;
    double maximum;
};

TEST(RunFileTest, ReadsEveryFormatAndVersionThatReadWrites)
{
    // In mW, 0.01 mW is -20 dBm and 0 mW is -inf; in W, 1e-05 W is 0.01 mW, so -20 dBm, and 1 W is
    // 1000 mW, so 30 dBm. A null dbm in JSON follows its status: failed gives NaN, and -inf or
    // +inf gives the matching infinity. Message, sensor, pace and summary records add no points.
    // The JSON date comes from started_utc even though the first reading's time_utc falls on the
    // next day, while CSV takes its date from time_utc.
    const GoodCase cases[] = {
        {"csv", "index,time_utc,time_s,dbm,flag\n"
                "1,2026-12-11T16:21:47.123Z,0.051,-20.04,\n"
                "2,2026-12-11T16:21:47.223Z,0.151,nan,\n"
                "3,2026-12-11T16:21:47.323Z,0.251,-inf,\n"
                "4,2026-12-11T16:21:47.423Z,0.351,inf,\n"
                "5,2026-12-11T16:21:47.523Z,0.451,-101.5,below_minimum\n",
         {{0.051, -20.04}, {0.151, NotANumber}, {0.251, -Infinity}, {0.351, Infinity}, {0.451, -101.5}},
         "", "2026-12-11", NotANumber, NotANumber},
        {"csv, older header", "index,time_s,dbm\n1,0.050,-20.003175\n2,0.100,nan\n",
         {{0.05, -20.003175}, {0.1, NotANumber}}, "", "", NotANumber, NotANumber},
        {"csv in mW", "index,time_utc,time_s,mw,flag\n1,2026-12-11T16:21:47.123Z,0.05,0.01,\n"
                      "2,2026-12-11T16:21:47.223Z,0.1,0,\n3,2026-12-11T16:21:47.323Z,0.15,nan,\n",
         {{0.05, -20.0}, {0.1, -Infinity}, {0.15, NotANumber}}, "", "2026-12-11", NotANumber, NotANumber},
        {"csv in W", "index,time_utc,time_s,w,flag\n1,2026-12-11T16:21:47.123Z,0.05,1e-05,\n"
                     "2,2026-12-11T16:21:47.223Z,0.1,1,\n",
         {{0.05, -20.0}, {0.1, 30.0}}, "", "2026-12-11", NotANumber, NotANumber},
        {"csv, columns by name, CR LF, byte-order mark, blank lines",
         "\xef\xbb\xbf\"dbm\",flag,\"time_s\"\r\n-20.5,,0.1\r\n\r\n +3 ,above_maximum, 0.2 \r\n\r\n",
         {{0.1, -20.5}, {0.2, 3.0}}, "", "", NotANumber, NotANumber},
        {"json lines",
         "{\"type\":\"run\",\"instrument\":\"Rohde&Schwarz NRPZ\",\"model\":\"Rohde&Schwarz NRPZ\","
         "\"power_min_dbm\":-100,\"power_max_dbm\":100,\"started_utc\":\"2026-12-11T16:21:47.123Z\"}\n"
         "{\"type\":\"message\",\"index\":0,\"during\":\"setup\",\"text\":\"Error: x\"}\n"
         "{\"type\":\"reading\",\"index\":1,\"time_utc\":\"2026-12-12T00:00:00.000Z\",\"time_s\":0.051,"
         "\"dbm\":-20.04,\"status\":\"ok\",\"flag\":null}\n"
         "{\"type\":\"reading\",\"index\":2,\"time_s\":0.151,\"dbm\":null,\"status\":\"failed\",\"flag\":null}\n"
         "{\"type\":\"sensor\",\"index\":2,\"state\":\"lost\"}\n"
         "{\"type\":\"reading\",\"index\":3,\"time_s\":0.251,\"dbm\":null,\"status\":\"-inf\",\"flag\":null}\n"
         "{\"type\":\"reading\",\"index\":4,\"time_s\":0.351,\"dbm\":null,\"status\":\"+inf\",\"flag\":null}\n"
         "{\"type\":\"pace\",\"index\":4,\"interval_s\":0.1,\"took_s\":0.2}\n"
         "{\"type\":\"summary\",\"readings\":4}\n",
         {{0.051, -20.04}, {0.151, NotANumber}, {0.251, -Infinity}, {0.351, Infinity}},
         "Rohde&Schwarz NRPZ", "2026-12-11", -100.0, 100.0},
        {"json lines, older: no run record, no time_utc",
         "{\"type\":\"reading\",\"index\":1,\"time_s\":0.050,\"dbm\":-20.003175,\"status\":\"ok\"}\r\n"
         "{\"type\":\"reading\",\"index\":2,\"time_s\":0.100,\"dbm\":null,\"status\":\"failed\"}\r\n",
         {{0.05, -20.003175}, {0.1, NotANumber}}, "", "", NotANumber, NotANumber},
        {"json lines without a run record, with time_utc",
         "{\"type\":\"reading\",\"index\":1,\"time_utc\":\"2026-12-11T23:59:59.999Z\",\"time_s\":0.05,\"dbm\":-20}\n",
         {{0.05, -20.0}}, "", "2026-12-11", NotANumber, NotANumber},
        {"json lines, limits unknown",
         "{\"type\":\"run\",\"instrument\":\"X\",\"power_min_dbm\":null,\"started_utc\":\"\"}\n"
         "{\"type\":\"reading\",\"time_s\":0,\"dbm\":1.5}\n",
         {{0.0, 1.5}}, "X", "", NotANumber, NotANumber},
    };
    for (const GoodCase &c : cases) {
        SCOPED_TRACE(c.name);
        PlotData run;
        std::string warning, error;
        // The text is parsed as if it came from a file named run; that name only prefixes error
        // messages, as the bad cases show.
        ASSERT_TRUE(RunFileLoadText(c.text, "run", run, warning, error)) << error;
        ASSERT_EQ(run.points().size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_DOUBLE_EQ(run.points()[i].x, c.points[i].seconds) << "reading " << i;
            EXPECT_TRUE(SameDbm(run.points()[i].dbm, c.points[i].dbm))
                << "reading " << i << ": " << run.points()[i].dbm << ", not " << c.points[i].dbm;
        }
        EXPECT_EQ(run.instrument, c.instrument);
        EXPECT_EQ(run.date, c.date);
        EXPECT_TRUE(SameDbm(run.powerMinimum, c.minimum));
        EXPECT_TRUE(SameDbm(run.powerMaximum, c.maximum));
    }
}

struct BadCase {
    const char *text;
    const char *error;
};

// A run taken with --offset carries it: the readings already include it,
// the plug-in's limits (the sensor's) are shifted to match, and the chart
// says it in its heading.
TEST(RunFileTest, AnOffsetRecordedWithTheRunGoesWithItIntoTheChart)
{
    // The JSON case shifts the limit by the offset, -100 + -6.5 = -106.5, while its reading of
    // -26.5 stays as written. The CSV case has no limits to shift.
    struct Case {
        const char *what;
        const char *text;
        double offset;
        double minimum;
        const char *heading;
    } const cases[] = {
        {"csv column", "index,time_utc,time_s,dbm,flag,offset_db\n1,2026-12-11T16:21:47.123Z,0.05,10.02,,30\n",
         30.0, NotANumber, "offset +30 dB"},
        {"json run record",
         "{\"type\":\"run\",\"instrument\":\"R\",\"power_min_dbm\":-100,\"power_max_dbm\":100,"
         "\"started_utc\":\"2026-12-11T16:21:47.000Z\",\"offset_db\":-6.5}\n"
         "{\"type\":\"reading\",\"index\":1,\"time_s\":0.05,\"dbm\":-26.5,\"status\":\"ok\"}\n",
         -6.5, -106.5, "offset -6.5 dB"},
        {"json without an offset",
         "{\"type\":\"run\",\"instrument\":\"R\",\"power_min_dbm\":-100,\"power_max_dbm\":100,"
         "\"started_utc\":\"2026-12-11T16:21:47.000Z\",\"offset_db\":0}\n"
         "{\"type\":\"reading\",\"index\":1,\"time_s\":0.05,\"dbm\":-20,\"status\":\"ok\"}\n",
         0.0, -100.0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlotData run;
        std::string warning, error;
        ASSERT_TRUE(RunFileLoadText(c.text, "run", run, warning, error)) << error;
        EXPECT_EQ(run.offsetDb, c.offset);
        if (std::isnan(c.minimum)) {
            EXPECT_TRUE(std::isnan(run.powerMinimum));
        } else {
            EXPECT_EQ(run.powerMinimum, c.minimum);
        }
        // The chart is checked by text search: its heading carries the offset with a sign, and a
        // zero offset leaves the word offset out of the chart altogether.
        std::string svg = SvgPlotRender(run);
        if (c.heading != nullptr) {
            EXPECT_NE(svg.find(c.heading), std::string::npos) << svg.substr(0, 1500);
        } else {
            EXPECT_EQ(svg.find("offset"), std::string::npos);
        }
    }
}

TEST(RunFileTest, SaysWhichLineIsWrongAndHow)
{
    const BadCase cases[] = {
        {"", "run: the file is empty"},
        {"\r\n \n", "run: the file is empty"},
        {"index,time_utc,time_s,dbm,flag\n", "run: no readings in the file"},
        {"{\"type\":\"run\",\"instrument\":\"X\"}\n{\"type\":\"summary\"}\n", "run: no readings in the file"},
        {"-19.984 dBm\n-20.006 dBm\n",
         "run line 1: not a run: expected JSON Lines, or a CSV header with a time_s column and a dbm, mw or w "
         "column, not '-19.984 dBm'"},
        {"index,time_s,volts\n1,0.1,3\n",
         "run line 1: not a run: expected JSON Lines, or a CSV header with a time_s column and a dbm, mw or w "
         "column, not 'index,time_s,volts'"},
        {"index,time_s,dbm\n1,0.1,-20\n\n2,x,-20\n", "run line 4: time_s is not a number: 'x'"},
        {"index,time_s,dbm\n1,nan,-20\n", "run line 2: time_s is not a number: 'nan'"},
        {"index,time_s,dbm\n1,,-20\n", "run line 2: time_s is not a number: ''"},
        {"index,time_s,dbm\n1,0.1,-20,5\n", "run line 2: 4 fields where the header has 3"},
        {"index,time_s,dbm\n1,0.1\n", "run line 2: 2 fields where the header has 3"},
        {"index,time_s,dbm\n1,0.1,-20 dBm\n", "run line 2: dbm is not a number: '-20 dBm'"},
        {"index,time_s,mw\n1,0.1,0x10\n", "run line 2: mw is not a number: '0x10'"},
        {"index,time_s,dbm\n1,0.1,+-20\n", "run line 2: dbm is not a number: '+-20'"},
        {"{\"type\":\"reading\",\"time_s\":0.1,\"dbm\":-20}\nError: no sensor\n",
         "run line 2: not JSON: not a value at column 1"},
        {"{\"type\":\"reading\",\"time_s\":0.1,\"dbm\":-20}\n[1,2]\n", "run line 2: not a JSON object: '[1,2]'"},
        {"{\"type\":\"reading\",\"time_s\":0.1,\"dbm\":-20}\n{\"time_s\":0.2}\n",
         "run line 2: the record has no \"type\""},
        {"{\"type\":\"reading\",\"dbm\":-20}\n", "run line 1: the reading has no time_s"},
        {"{\"type\":\"reading\",\"time_s\":\"x\",\"dbm\":-20}\n", "run line 1: time_s is not a number: 'x'"},
        {"{\"type\":\"reading\",\"time_s\":null,\"dbm\":-20}\n", "run line 1: time_s is not a number: null"},
        {"{\"type\":\"reading\",\"time_s\":0.1,\"dbm\":\"-20\"}\n", "run line 1: dbm is not a number: '-20'"},
        {"{\"type\":\"reading\",\"time_s\":0.1,\"dbm\":null,\"status\":\"ok\"}\n",
         "run line 1: dbm is null, yet the status is 'ok'"},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.text);
        PlotData run;
        std::string warning, error;
        // Each bad text must fail, and its error must match word for word, including the name and
        // the line.
        EXPECT_FALSE(RunFileLoadText(c.text, "run", run, warning, error));
        EXPECT_EQ(error, c.error);
    }
}

/* What powermeter read writes, read back: the two must agree on every
 * column and record. */
TEST(RunFileTest, ReadsBackWhatTheFormatsWrite)
{
    // A finite reading, a failed one, -inf, and one flagged above the maximum, written in each
    // unit and then read back.
    std::vector<ReadingLine> readings = {
        {1, "2026-12-11T16:21:47.123Z", 0.051, -20.04, LimitFlag::Inside},
        {2, "2026-12-11T16:21:47.223Z", 0.151, NotANumber, LimitFlag::Inside},
        {3, "2026-12-11T16:21:47.323Z", 0.251, -Infinity, LimitFlag::Inside},
        {4, "2026-12-11T16:21:47.423Z", 0.351, 101.25, LimitFlag::AboveMaximum},
    };
    // For finite readings, the 1e-5 dB tolerance allows for rounding on the way through mW or W
    // and back; non-finite readings must come back exactly.
    for (PowerUnit unit : {PowerUnit::Dbm, PowerUnit::Milliwatt, PowerUnit::Watt}) {
        std::string csv = FormatCsvHeader(unit);
        for (const ReadingLine &reading : readings)
            csv += FormatCsvReading(reading, unit);
        SCOPED_TRACE(csv);
        PlotData run;
        std::string warning, error;
        ASSERT_TRUE(RunFileLoadText(csv, "run.csv", run, warning, error)) << error;
        ASSERT_EQ(run.points().size(), readings.size());
        for (std::size_t i = 0; i < readings.size(); ++i) {
            EXPECT_NEAR(run.points()[i].x, readings[i].seconds, 1e-9);
            if (std::isfinite(readings[i].dbm))
                EXPECT_NEAR(run.points()[i].dbm, readings[i].dbm, 1e-5);
            else
                EXPECT_TRUE(SameDbm(run.points()[i].dbm, readings[i].dbm)) << run.points()[i].dbm;
        }
        EXPECT_EQ(run.date, "2026-12-11");
    }

    RunDescription description;
    // The instrument name holds quotes, so it only matches if the JSON writer escapes them and the
    // reader undoes that.
    description.instrument = "Rohde&Schwarz \"NRPZ\"";
    description.model = "Rohde&Schwarz NRPZ";
    description.limits = {-100.0, 100.0};
    description.startedUtc = "2026-12-11T16:21:47.000Z";
    std::string json = FormatJsonRun(description) + FormatJsonMessage(0, true, "Error: x");
    for (const ReadingLine &reading : readings)
        json += FormatJsonReading(reading);
    // An empty ReadingStatistics is enough for the summary record, which adds no point to the run.
    ReadingStatistics statistics;
    json += FormatJsonSummary(statistics, RunEnd::Completed);
    PlotData run;
    std::string warning, error;
    ASSERT_TRUE(RunFileLoadText(json, "run.jsonl", run, warning, error)) << error;
    ASSERT_EQ(run.points().size(), readings.size());
    for (std::size_t i = 0; i < readings.size(); ++i)
        EXPECT_TRUE(SameDbm(run.points()[i].dbm, readings[i].dbm)) << i << ": " << run.points()[i].dbm;
    EXPECT_EQ(run.instrument, description.instrument);
    EXPECT_EQ(run.powerMinimum, -100.0);
    EXPECT_EQ(run.powerMaximum, 100.0);
    EXPECT_EQ(run.date, "2026-12-11");
}

/* ---- Files --------------------------------------------------------------------- */

using RunFileFiles = ScratchTest;

using RunFileReadTest = RunFileFiles;

TEST_F(RunFileReadTest, NamesTheFileInErrorsAndReadsUtf8Paths)
{
    std::string bad = write("run.csv", "index,time_s,dbm\n1,0.1,-20\n2,0.2,-20\n3,0.3,-20\n4,0.4,-20\n5,0.5,-20\n"
                                       "6,x,-20\n");
    std::string warning, error;
    EXPECT_FALSE(RunFileLoad(bad, *std::make_unique<PlotData>(), warning, error));
    EXPECT_EQ(error, bad + " line 7: time_s is not a number: 'x'");

    std::string missing = path("missing.csv");
    EXPECT_FALSE(RunFileLoad(missing, *std::make_unique<PlotData>(), warning, error));
    // Only the start of the message is fixed, because the reason after the colon comes from the
    // system.
    EXPECT_EQ(error.rfind("cannot read " + missing + ": ", 0), 0u) << error;

    // The scratch folder itself is passed as a run and must be refused as a folder rather than
    // read.
    EXPECT_FALSE(RunFileLoad(Utf8FromPath(scratch), *std::make_unique<PlotData>(), warning, error));
    EXPECT_EQ(error, "cannot read " + Utf8FromPath(scratch) + ": it is a folder");

    // A file name with non-ASCII UTF-8 bytes must survive the trip through the path conversion and
    // load.
    std::string good = write("Messung \xc3\xa4\xe2\x82\xac.csv", "index,time_s,dbm\n1,0.1,-20\n");
    PlotData run;
    ASSERT_TRUE(RunFileLoad(good, run, warning, error)) << error;
    EXPECT_EQ(run.count(), 1);
}

/* ---- The plot command ------------------------------------------------------------ */

/* What a call writes to stderr, through descriptor 2 as the program's own
 * messages go. */
class StderrCapture {
public:
    // Flushes stderr so earlier output stays out of the file, opens the file, keeps a duplicate of
    // descriptor 2 in saved_, and then points descriptor 2 at the file. From then on, writes
    // through stderr and writes through the descriptor both land in the file.
    explicit StderrCapture(const fs::path &file) : file_(file)
    {
        std::fflush(stderr);
        target_ = std::fopen(file.string().c_str(), "wb");
        saved_ = Dup(2);
        Dup2(Fileno(target_), 2);
    }

    // Restores descriptor 2 if take() was not called, so stderr is put back however the scope is
    // left.
    ~StderrCapture() { take(); }
    // Copying is deleted because two copies would each restore descriptor 2 and close the same
    // saved_ descriptor.
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Restores only once: the first call flushes, puts the saved descriptor back, and closes both
    // the duplicate and the file. Every call then reads the whole file again, so a later call
    // returns the same text.
    std::string take()
    {
        if (target_ != nullptr) {
            std::fflush(stderr);
            Dup2(saved_, 2);
            Close(saved_);
            std::fclose(target_);
            target_ = nullptr;
        }
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
#if defined(_WIN32)
    // Thin wrappers over the underscore-named Windows descriptor calls here and the POSIX ones
    // below, so the capture code reads the same on both.
    static int Dup(int fd) { return _dup(fd); }
    static int Dup2(int from, int to) { return _dup2(from, to); }
    static int Close(int fd) { return _close(fd); }
    static int Fileno(std::FILE *file) { return _fileno(file); }
#else
    static int Dup(int fd) { return dup(fd); }
    static int Dup2(int from, int to) { return dup2(from, to); }
    static int Close(int fd) { return close(fd); }
    static int Fileno(std::FILE *file) { return fileno(file); }
#endif

    // target_ becomes null once descriptor 2 has been restored, which is how take() and the
    // destructor avoid restoring twice; saved_ holds the original descriptor 2 until then.
    fs::path file_;
    std::FILE *target_ = nullptr;
    int saved_ = -1;
};

using PlotCommandTest = RunFileFiles;

// One plot call: the run path, the output path, the exit code expected, and text that stderr must
// contain.
struct PlotCase {
    const char *name;
    std::string run;
    std::string output;
    int exitCode;
    const char *says; /* on stderr, after "powermeter: " */
};

std::string ReadAll(const std::string &path)
{
    // Opens through PathFromUtf8 so that UTF-8 names reach the file system intact, and reads the
    // bytes unchanged.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(PlotCommandTest, ExitCodesSayWhetherTheRunOrTheChartFailed)
{
    std::string good = write("run.csv", "index,time_utc,time_s,dbm,flag\n1,2026-12-11T16:21:47.123Z,0.05,-20,\n"
                                         "2,2026-12-11T16:21:47.223Z,0.15,nan,\n3,2026-12-11T16:21:47.323Z,0.25,-19,\n");
    std::string notARun = write("notes.txt", "-19.984 dBm\n");
    std::string empty = write("empty.csv", "");
    // The not-a-run case aims its chart at kept.svg, so kept.svg must still read precious after
    // all the cases.
    std::string kept = write("kept.svg", "precious");
    // A folder named like a chart, so writing the chart onto it fails as an output error.
    fs::create_directories(scratch / "folder.svg");
    // A problem with the run exits with ExitUsage, and a problem writing the chart exits with
    // ExitOutputFailed. A chart aimed at its own run is a usage error. Outside Windows, /dev/full
    // stands in for a full disk, since writes to it fail for lack of space.
    std::vector<PlotCase> cases = {
        {"a run", good, path("chart.svg"), ExitSuccess, "wrote "},
        {"no such run", path("missing.csv"), path("chart.svg"), ExitUsage, "cannot read "},
        {"an empty file", empty, path("chart.svg"), ExitUsage, "the file is empty"},
        {"not a run, over a chart", notARun, kept, ExitUsage, "line 1: not a run"},
        {"the chart over the run", good, good, ExitUsage, "would replace the run itself"},
        {"into a missing folder", good, path("no/such/folder/chart.svg"), ExitOutputFailed, "cannot write "},
        {"onto a folder", good, path("folder.svg"), ExitOutputFailed, "cannot write "},
#if !defined(_WIN32)
        {"onto a full disk", good, "/dev/full", ExitOutputFailed, "cannot write /dev/full: "},
#endif
    };
    for (const PlotCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The c_str pointers stay valid because c lives for the whole iteration, and argv matches
        // a real command line, including the program name.
        std::vector<const char *> argv = {"powermeter", "plot", c.run.c_str(), "-o", c.output.c_str()};
        // A new capture for each case opens the file with wb, which empties it, so said holds only
        // this call's messages.
        StderrCapture capture(scratch / "stderr.txt");
        int exitCode = CommandLineRun(static_cast<int>(argv.size()), argv.data());
        std::string said = capture.take();
        EXPECT_EQ(exitCode, c.exitCode) << said;
        // Every outcome, success included, must write a message that starts with the program name.
        EXPECT_EQ(said.rfind("powermeter: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    // Checked after all the cases: the failed cases left kept.svg and the run as they were, and
    // the missing folder was not created.
    EXPECT_EQ(ReadAll(kept), "precious") << "a chart is replaced only by a finished one";
    EXPECT_EQ(ReadAll(good).rfind("index,time_utc", 0), 0u) << "the run is left alone";
    EXPECT_FALSE(fs::exists(scratch / "no"));
}

TEST_F(PlotCommandTest, WritesTheChartNamedAfterTheFileAndSaysSo)
{
    std::string run = write("bench 3.csv", "index,time_s,dbm\n1,0.05,-20\n2,0.15,nan\n3,0.25,-19\n");
    // The old chart is 100000 bytes, longer than the new one, so the check on the ending shows the
    // file was replaced rather than written over in place with its old tail left behind.
    std::string chart = write("chart.svg", std::string(100000, 'x'));
    std::vector<const char *> argv = {"powermeter", "plot", run.c_str(), "--output", chart.c_str()};
    StderrCapture capture(scratch / "stderr.txt");
    EXPECT_EQ(CommandLineRun(static_cast<int>(argv.size()), argv.data()), ExitSuccess);
    std::string said = capture.take();
    // The message names the output path as given and counts all three readings, the failed one
    // included.
    EXPECT_EQ(said, "powermeter: wrote " + chart + " (3 readings)\n");
    std::string svg = ReadAll(chart);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n") << "the old, longer file is gone";
    // With no instrument in a CSV, the title falls back to the run's file name, with its space and
    // extension kept.
    EXPECT_NE(svg.find(">bench 3.csv</text>"), std::string::npos) << "a CSV run names no instrument";
    EXPECT_NE(svg.find("3 readings"), std::string::npos);
}

} // namespace
