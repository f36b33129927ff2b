/* What the readers of plot and trace do with input no run or trace is:
 * endless lines, binary data, a last line cut short; standard input; and
 * the bounded summary that stands for every duration of a long trace. */
#include "files/LineReader.h"
#include "plot/RunFile.h"
#include "readings/BoundedSummary.h"
#include "trace/TraceLog.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string RunLine = "{\"type\":\"reading\",\"index\":1,\"time_s\":0.25,\"dbm\":-20.5,\"status\":\"ok\"}\n";
// TraceLogRead refuses a line without "op", as the standard-input case shows, so this record
// carries one.
const std::string TraceLine = "{\"time\":\"2026-12-11T16:21:00.000100Z\",\"seq\":1,\"op\":\"rsnrpz_chan_reset\","
                              "\"status\":0,\"duration_us\":5}\n";

class LongFileTest : public ScratchTest {
protected:
    /* Each reader on a file of a good line of its own, then rest: what
     * each said after the file's path, "" when it read the file. */
    void readBoth(const std::string &rest, std::string &plot, std::string &trace) const
    {
        auto data = std::make_unique<PlotData>();
        std::string warning;
        std::string file = write("run.jsonl", RunLine + rest);
        plot = RunFileLoad(file, *data, warning, plot) ? std::string() : plot.substr(file.size());
        file = write("trace.jsonl", TraceLine + rest);
        TraceSummary summary;
        trace = TraceLogRead(file, summary, trace) ? std::string() : trace.substr(file.size());
    }
};

struct LimitCase {
    const char *name;
    std::string text;
    const char *says; /* after the path, by both readers */
};

TEST_F(LongFileTest, EndlessLinesAndBinaryDataAreRefusedNamingTheLine)
{
    // Exactly LineReaderLongest bytes; one more character before the line end makes the line too
    // long.
    const std::string longest(LineReaderLongest, 'x');
    // The NUL string is built with an explicit length of 19 so that the embedded NUL is kept. 3
    // MiB of NULs with no line end must still be reported as binary data, so the NUL check has to
    // fire before the length limit.
    const LimitCase cases[] = {
        {"a line over 1 MiB", longest + "x\n" + RunLine, " line 2: longer than 1 MiB"},
        {"no line end for over 1 MiB", longest + "xx", " line 2: longer than 1 MiB without a line end"},
        {"a NUL byte", std::string("{\"type\":\"rea\0ding\"}\n", 19), " line 2: a NUL byte: binary data"},
        {"NUL bytes, no line end", std::string(3 << 20, '\0'), " line 2: a NUL byte: binary data"},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string plot;
        std::string trace;
        readBoth(c.text, plot, trace);
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the expected text and allows more after it.
        EXPECT_EQ(plot.rfind(c.says, 0), 0u) << plot;
        EXPECT_EQ(trace.rfind(c.says, 0), 0u) << trace;
    }
    // Exactly the longest line is still a line (and here no JSON).
    std::string plot;
    std::string trace;
    // LineReaderLongest-1 spaces and an x make a line of exactly LineReaderLongest bytes. It is
    // read as a line and fails only as JSON, with the x at column 1048576.
    readBoth(std::string(LineReaderLongest - 1, ' ') + "x\n", plot, trace);
    EXPECT_EQ(plot, " line 2: not JSON: not a value at column 1048576");
}

TEST_F(LongFileTest, ACutLastLineIsLeftOutWithAWarning)
{
    std::string cut = RunLine + RunLine + "{\"type\":\"reading\",\"index\":3,\"ti";
    auto data = std::make_unique<PlotData>();
    std::string warning;
    std::string error;
    ASSERT_TRUE(RunFileLoad(write("cut.jsonl", cut), *data, warning, error)) << error;
    EXPECT_EQ(data->count(), 2);
    // The cut last line costs a warning, not the load. The two earlier readings are kept, and the
    // warning names the file and the line.
    EXPECT_NE(warning.find("cut.jsonl line 3: cut short (not JSON: "), std::string::npos) << warning;

    data = std::make_unique<PlotData>();
    std::string csv = "index,time_s,dbm\n1,0.1,-20\n2,0.2,-2";
    ASSERT_TRUE(RunFileLoad(write("whole.csv", csv), *data, warning, error)) << error;
    EXPECT_EQ(data->count(), 2) << "a last line without a line end that reads whole is kept";
    data = std::make_unique<PlotData>();
    warning.clear();
    // The last row stops after "2,0.", which gives 2 fields against the header's 3, so it is left
    // out with a warning and only row 1 remains.
    ASSERT_TRUE(RunFileLoad(write("cut.csv", "index,time_s,dbm\n1,0.1,-20\n2,0."), *data, warning, error)) << error;
    EXPECT_EQ(data->count(), 1);
    EXPECT_NE(warning.find("cut.csv line 3: cut short (2 fields where the header has 3)"), std::string::npos)
        << warning;
    // A bad line with its line end is no cut line.
    EXPECT_FALSE(RunFileLoad(write("bad.csv", "index,time_s,dbm\n1,0.1,-20\n2,0.\n"), *data, warning, error));
}

TEST_F(LongFileTest, FieldsInMessagesShowControlBytesEscaped)
{
    auto data = std::make_unique<PlotData>();
    std::string warning;
    std::string error;
    // \x01 and ESC must appear in the message as \x escapes with upper-case hex, so the raw
    // control bytes never reach the output.
    EXPECT_FALSE(RunFileLoad(write("odd.csv", "index,time_s,dbm\n1,0.1,-20\x01\x1b[2J\n"), *data, warning, error));
    EXPECT_NE(error.find("dbm is not a number: '-20\\x01\\x1B[2J'"), std::string::npos) << error;
}

TEST_F(LongFileTest, StandardInputIsReadForADash)
{
    std::string run = write("in.jsonl", RunLine + RunLine);
    // stdin is reopened on the file so that reading LineReaderStandardInput takes the two records
    // from it.
    ASSERT_NE(std::freopen(run.c_str(), "rb", stdin), nullptr);
    auto data = std::make_unique<PlotData>();
    std::string warning;
    std::string error;
    EXPECT_TRUE(RunFileLoad(LineReaderStandardInput, *data, warning, error)) << error;
    EXPECT_EQ(data->count(), 2);
    // stdin is reopened again because the plot load has already read it to its end.
    ASSERT_NE(std::freopen(run.c_str(), "rb", stdin), nullptr);
    TraceSummary summary;
    // A run record is not a trace record; the message names the source as standard input instead
    // of a path.
    EXPECT_FALSE(TraceLogRead(LineReaderStandardInput, summary, error));
    EXPECT_EQ(error, "standard input line 1 is not a trace record: no \"op\"");
#if defined(_WIN32)
    EXPECT_NE(std::freopen("NUL", "rb", stdin), nullptr);
#else
    // stdin is left on the null device so that no later test reads this file.
    EXPECT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
#endif
}

/* ---- The bounded summary -------------------------------------------------------- */

struct SummaryCase {
    const char *name;
    std::size_t count;
};

TEST(BoundedSummaryTest, CountAndMaximumExactMedianWithinOnePercent)
{
    // Durations as a trace has them: mostly near 100 us, a tail to 80 ms.
    const SummaryCase cases[] = {{"short: kept whole", 1001}, {"even and short", 2048}, {"long", 200001}};
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        BoundedSummary summary;
        std::vector<double> values;
        // A fixed seed makes the generator give the same sequence on every run, so the expected
        // figures repeat.
        unsigned long long state = 12345;
        for (std::size_t i = 0; i < c.count; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The top 53 bits divided by 2^53 give a uniform double in [0, 1).
            double uniform = static_cast<double>(state >> 11) / 9007199254740992.0;
            // Every 97th value, starting with the first, is spread up to 80000; the rest lie
            // between 90 and 120, e.g. 90 + 30 * 0.5 = 105.
            double value = i % 97 == 0 ? 80000.0 * uniform : 90.0 + 30.0 * uniform;
            values.push_back(value);
            summary.add(value);
        }
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        std::size_t n = sorted.size();
        // The reference median comes from a full sort: the middle element for odd n, and the mean
        // of the two middle elements for even n such as 2048.
        double median = n % 2 != 0 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
        EXPECT_EQ(summary.count(), static_cast<long long>(n));
        EXPECT_EQ(summary.maximum(), sorted.back());
        // Up to BoundedSummaryExact values the median must match exactly; beyond that it only has
        // to be within 1% of the true median.
        if (n <= BoundedSummaryExact)
            EXPECT_EQ(summary.median(), median);
        else
            EXPECT_NEAR(summary.median(), median, median * 0.01);
    }
    // With no values added, both median and maximum are NaN rather than 0.
    BoundedSummary empty;
    EXPECT_TRUE(std::isnan(empty.median()));
    EXPECT_TRUE(std::isnan(empty.maximum()));
    BoundedSummary zeros;
    // 3000 zeros out of 5000 put both middle values at 0, so the median comes out as 0 only if the
    // zeros are counted.
    for (int i = 0; i < 5000; ++i)
        zeros.add(i < 3000 ? 0.0 : 7.0);
    EXPECT_EQ(zeros.median(), 0.0) << "values no scale holds still count";
    EXPECT_EQ(zeros.maximum(), 7.0);
}

} // namespace
