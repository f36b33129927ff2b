// Charts as a person reads them: clock time, the limits and the verdict,
// gaps, long runs as a band under their mean, the same chart from every
// format of a run, and every chart drawable by rsvg-convert.
#include "plot/ClockAxis.h"
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"

#include "Scratch.h"
#include "SvgRenderer.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Xy {
    double x;
    double y;
};

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::size_t Count(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

/* The points of each <polyline class="kind">. */
std::vector<std::vector<Xy>> Polylines(const std::string &svg, const std::string &kind)
{
    std::vector<std::vector<Xy>> lines;
    for (const std::vector<std::string> &polyline :
         PatternAll(svg, "<polyline class=\"" + kind + "\" points=\"([^\"]*)\"")) {
        std::vector<Xy> points;
        for (const std::vector<std::string> &pair : PatternAll(polyline[1], "(-?[0-9.]+),(-?[0-9.]+)"))
            points.push_back({std::stod(pair[1]), std::stod(pair[2])});
        lines.push_back(points);
    }
    return lines;
}

/* The x and width of each <rect class="kind">. */
std::vector<Xy> Rects(const std::string &svg, const std::string &kind)
{
    std::vector<Xy> rects;
    for (const std::vector<std::string> &rect :
         PatternAll(svg, "<rect class=\"" + kind + "\" x=\"([^\"]*)\" y=\"[^\"]*\" width=\"([^\"]*)\""))
        rects.push_back({std::stod(rect[1]), std::stod(rect[2])});
    return rects;
}

/* The same text, its numbers the same to a hundredth of a unit: a power
 * saved in mW comes back a rounding away from the one saved in dBm. */
bool SameChart(const std::string &a, const std::string &b, std::string &why)
{
    const char number[] = "-?[0-9]+\\.[0-9]+";
    std::vector<std::vector<std::string>> numbersA = PatternAll(a, number);
    std::vector<std::vector<std::string>> numbersB = PatternAll(b, number);
    std::vector<std::size_t> positionsA = PatternPositions(a, number);
    std::vector<std::size_t> positionsB = PatternPositions(b, number);
    std::size_t afterA = 0;
    std::size_t afterB = 0;
    std::size_t n = 0;
    for (; n < numbersA.size() && n < numbersB.size(); ++n) {
        std::size_t atA = positionsA[n];
        std::size_t atB = positionsB[n];
        const std::string &numberA = numbersA[n][0];
        const std::string &numberB = numbersB[n][0];
        if (a.compare(afterA, atA - afterA, b, afterB, atB - afterB) != 0 ||
            std::fabs(std::stod(numberA) - std::stod(numberB)) > 0.011) {
            why = "differs at " + a.substr(afterA, atA - afterA + 20) + " / " + b.substr(afterB, atB - afterB + 20);
            return false;
        }
        afterA = atA + numberA.size();
        afterB = atB + numberB.size();
    }
    if (n < numbersA.size() || n < numbersB.size() || a.substr(afterA) != b.substr(afterB)) {
        why = "differs after " + a.substr(afterA, 40);
        return false;
    }
    return true;
}

std::string Loaded(const std::string &text, const std::string &name = "run")
{
    auto data = std::make_unique<PlotData>();
    std::string warning;
    std::string error;
    EXPECT_TRUE(RunFileLoadText(text, name, *data, warning, error)) << error;
    return SvgPlotRender(*data);
}

/* "2026-12-11T16:21:47.250Z" of seconds after 16:21:47 that day. */
std::string UtcAfter(double seconds)
{
    double at = 16 * 3600 + 21 * 60 + 47 + seconds;
    long day = static_cast<long>(std::floor(at / 86400));
    double of = at - static_cast<double>(day) * 86400;
    auto milliseconds = static_cast<long>(std::llround(std::fmod(of, 60) * 1000));
    char text[64];
    std::snprintf(text, sizeof text, "2026-12-%02ldT%02d:%02d:%02ld.%03ldZ", 11 + day, static_cast<int>(of / 3600),
                  static_cast<int>(std::fmod(of, 3600) / 60), milliseconds / 1000, milliseconds % 1000);
    return text;
}

enum class Written { CsvDbm, CsvMilliwatt, Json };

/* A run of count readings every step seconds from 16:21:47 UTC, gapSeconds
 * without readings after reading gapAfter (0: none); power(i) gives each. */
template <class Power>
std::string RunText(Written as, long count, double step, long gapAfter, double gapSeconds, Power power,
                    const std::string &extraColumns = "", const std::string &extraFields = "")
{
    std::string text = as == Written::Json ? ""
                       : as == Written::CsvDbm ? "index,time_utc,time_s,dbm,flag" + extraColumns + "\n"
                                               : "index,time_utc,time_s,mw,flag" + extraColumns + "\n";
    double seconds = 0.0;
    for (long i = 1; i <= count; ++i) {
        double dbm = power(i);
        char number[40];
        if (as == Written::CsvMilliwatt)
            std::snprintf(number, sizeof number, "%.9g", std::pow(10.0, dbm / 10.0));
        else
            std::snprintf(number, sizeof number, "%.6f", dbm);
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", seconds);
        std::string value = std::isnan(dbm) ? (as == Written::Json ? "null" : "nan") : number;
        if (as == Written::Json)
            text += "{\"type\":\"reading\",\"index\":" + std::to_string(i) + ",\"time_utc\":\"" + UtcAfter(seconds) +
                    "\",\"time_s\":" + time + ",\"dbm\":" + value + "}\n";
        else
            text += std::to_string(i) + "," + UtcAfter(seconds) + "," + time + "," + value + "," +
                    (extraFields.empty() ? "" : "," + extraFields) + "\n";
        seconds += step + (i == gapAfter ? gapSeconds : 0.0);
    }
    return text;
}

double Noise(long i)
{
    return -20.0 + 0.02 * static_cast<double>((i * 7919) % 13) / 13.0;
}

/* ---- Clock time -------------------------------------------------------------- */

struct ClockCase {
    const char *what;
    long count;
    double step;
    const char *axis;       /* the axis title */
    const char *tick;       /* a tick label the chart has */
    const char *length;     /* the run's length in the heading */
};

// A short run keeps seconds; longer ones read in UTC clock time with ticks at
// round times, dates where days start, and the length in the heading.
TEST(ChartReadingTest, TheTimeAxisReadsInClockTime)
{
    const ClockCase cases[] = {
        {"40 readings", 40, 0.05, "time (s)", ">1.0<", "2 s"},
        {"an hour", 3600, 1.0, "time (UTC)", ">16:30<", "59 min 59 s"},
        {"a day", 8700, 10.0, "time (UTC)", ">2026-12-12<", "1 d 00 h"},
        {"a week", 10080, 60.0, "time (UTC)", ">2026-12-15<", "6 d 23 h"},
    };
    for (const ClockCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string svg = Loaded(RunText(Written::CsvDbm, c.count, c.step, 0, 0.0, Noise));
        EXPECT_TRUE(Contains(svg, std::string(">") + c.axis + "<")) << c.axis;
        EXPECT_TRUE(Contains(svg, c.tick)) << c.tick;
        EXPECT_TRUE(Contains(svg, "2026-12-11 16:21:47 UTC, " + std::string(c.length)));
        // The axis ends at the last reading.
        std::vector<std::string> to = PatternGroups(svg, "data-time-to=\"([^\"]*)\"");
        ASSERT_FALSE(to.empty());
        if (std::string(c.axis) != "time (s)") {
            EXPECT_NEAR(std::stod(to[1]), static_cast<double>(c.count - 1) * c.step, 1e-3);
        }
    }
}

TEST(ChartReadingTest, ClockTicksFallOnRoundTimes)
{
    double start = 1797006107.0; // 2026-12-11 16:21:47 UTC
    std::vector<ClockTick> ticks = ClockAxisTicks(start, 0.0, 3600.0, ClockAxisStep(3600.0, 8.0));
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().label, "16:30");
    EXPECT_EQ(ticks.back().label, "17:20");
    ticks = ClockAxisTicks(start, 0.0, 40.0, ClockAxisStep(40.0, 8.0));
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().label, "16:21:50");
    EXPECT_EQ(ClockAxisDateTime(start), "2026-12-11 16:21:47");
    EXPECT_EQ(ClockAxisDateTime(951782400.0), "2000-02-29 00:00:00") << "a leap day";
}

/* ---- Gaps ------------------------------------------------------------------- */

// An hour at one reading a second with five minutes missing: the line stops
// at the gap in every format, drawn whole or by column.
TEST(ChartReadingTest, TheLineBreaksAtAGap)
{
    struct GapCase {
        const char *what;
        Written as;
        long count;
        double step;
    };
    const GapCase cases[] = {
        {"csv dBm, by column", Written::CsvDbm, 3600, 1.0},
        {"csv mW, by column", Written::CsvMilliwatt, 3600, 1.0},
        {"json lines, by column", Written::Json, 3600, 1.0},
        {"csv, drawn whole", Written::CsvDbm, 120, 30.0},
    };
    for (const GapCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string svg = Loaded(RunText(c.as, c.count, c.step, c.count / 2, 300.0, Noise));
        std::vector<Xy> outages = Rects(svg, "outage");
        ASSERT_EQ(outages.size(), 1u);
        std::vector<std::vector<Xy>> lines = Polylines(svg, "trace");
        ASSERT_EQ(lines.size(), 2u);
        for (const auto &line : lines) {
            for (std::size_t i = 1; i < line.size(); ++i)
                EXPECT_FALSE(line[i - 1].x < outages[0].x && line[i].x > outages[0].x + outages[0].y)
                    << "a segment across the outage";
        }
    }
}

// The same run from CSV in dBm or mW and from JSON Lines is the same chart.
TEST(ChartReadingTest, EveryFormatOfARunDrawsTheSameChart)
{
    for (long count : {40L, 5000L}) {
        SCOPED_TRACE(count);
        auto power = [](long i) { return i % 97 == 0 ? std::nan("") : Noise(i); };
        std::string dbm = Loaded(RunText(Written::CsvDbm, count, 1.0, count / 2, 600.0, power));
        std::string mw = Loaded(RunText(Written::CsvMilliwatt, count, 1.0, count / 2, 600.0, power));
        std::string json = Loaded(RunText(Written::Json, count, 1.0, count / 2, 600.0, power));
        EXPECT_EQ(json, dbm);
        std::string why;
        EXPECT_TRUE(SameChart(mw, dbm, why)) << why;
    }
}

/* ---- Long runs -------------------------------------------------------------- */

// A day at one reading a second: a min-max band under the per-column mean;
// 0.5% scattered failures stay low and faint, a column that failed whole
// stands tall and strong.
TEST(ChartReadingTest, ALongRunIsABandUnderItsMeanAndFailuresShowTheirShare)
{
    auto power = [](long i) {
        if (i % 200 == 0 || (i > 50000 && i <= 50400))
            return std::nan("");
        return Noise(i) + (i % 2 == 0 ? 1.0 : -1.0); // +-1 dB: the mean in linear power is above -20
    };
    std::string svg = Loaded(RunText(Written::CsvDbm, 86400, 1.0, 0, 0.0, power));
    EXPECT_GE(Count(svg, "<polygon class=\"band\""), 1u);
    std::vector<std::vector<Xy>> means = Polylines(svg, "trace");
    ASSERT_FALSE(means.empty());
    EXPECT_TRUE(Contains(svg, "mean per column"));
    EXPECT_TRUE(Contains(svg, "min to max"));
    EXPECT_FALSE(Contains(svg, "m-4,-4l8,8")) << "no crosses in the legend of a chart that draws bars";
    const char bar[] = "<path class=\"failed\" d=\"M[0-9.]+,[0-9.]+v-([0-9.]+)\"[^>]*stroke-opacity=\"([0-9.]+)\"";
    std::size_t faint = 0;
    std::size_t strong = 0;
    for (const std::vector<std::string> &found : PatternAll(svg, bar)) {
        double height = std::stod(found[1]);
        double opacity = std::stod(found[2]);
        if (height <= 1.0 && opacity < 0.3)
            ++faint;
        if (height >= 39.0 && opacity > 0.99)
            ++strong;
    }
    EXPECT_GT(faint, 300u) << "scattered failures in most columns, each faint";
    EXPECT_GE(strong, 1u) << "the whole column that failed";
}

/* ---- Limits and verdicts ---------------------------------------------------- */

struct LimitsCase {
    const char *what;
    std::string text;
    const char *verdict;
    std::size_t marked; /* readings marked outside */
};

// The limits a run recorded are drawn as a band and judged again: on the
// mean, on every reading (the readings outside marked), from CSV's columns
// and from JSON's summary.
TEST(ChartReadingTest, TheLimitsAndTheVerdictAreDrawn)
{
    auto power = [](long i) { return i == 7 || i == 20 ? -20.5 : Noise(i); };
    std::string json = RunText(Written::Json, 40, 0.05, 0, 0.0, power);
    const LimitsCase cases[] = {
        {"csv, every", RunText(Written::CsvDbm, 40, 0.05, 0, 0.0, power, ",limit_low_dbm,limit_high_dbm,limit_on",
                               "-20.1,-19.9,every"),
         "FAIL on every reading", 2},
        {"csv, mean", RunText(Written::CsvDbm, 40, 0.05, 0, 0.0, power, ",limit_low_dbm,limit_high_dbm,limit_on",
                              "-20.1,-19.9,mean"),
         "PASS on the mean", 0},
        {"csv, every, on the bound as shown",
         RunText(Written::CsvDbm, 40, 0.05, 0, 0.0, power, ",limit_low_dbm,limit_high_dbm,limit_on",
                 "-20.5004,-19.9,every"),
         "PASS on every reading", 0},
        {"json, every",
         [&] {
             std::string text = json;
             text = PatternReplaced(text, "(\"index\":(7|20),[^\\n]*)\\}\\n", "$1,\"flag\":\"low\"}\n");
             return text + "{\"type\":\"summary\",\"readings\":40,\"limit_low_dbm\":-20.1,\"limit_high_dbm\":-19.9,"
                           "\"limit_on\":\"every\",\"verdict\":\"fail\"}\n";
         }(),
         "FAIL on every reading", 2},
    };
    for (const LimitsCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string svg = Loaded(c.text);
        EXPECT_TRUE(Contains(svg, std::string(">") + c.verdict + "<")) << c.verdict;
        EXPECT_EQ(Count(svg, "<rect class=\"limits\""), 1u);
        EXPECT_EQ(Count(svg, "<circle class=\"outside-limits\""), c.marked);
        EXPECT_EQ(Contains(svg, "outside --limits"), c.marked > 0) << "the legend matches";
    }
}

// Runs appended with their own offsets and limits: each run's offset named,
// each drawn with its own limits, the verdict over all of them.
TEST(ChartReadingTest, AppendedRunsKeepTheirOwnOffsetsAndLimits)
{
    const std::string header = "index,time_utc,time_s,dbm,flag,offset_db,limit_low_dbm,limit_high_dbm,limit_on\n";
    std::string csv = header;
    for (int i = 1; i <= 5; ++i)
        csv += std::to_string(i) + ",2026-12-11T10:00:0" + std::to_string(i) + ".000Z," + std::to_string(i) +
               ".000,10.0,,30,9,11,mean\n";
    for (int i = 1; i <= 5; ++i)
        csv += std::to_string(i) + ",2026-12-11T11:00:0" + std::to_string(i) + ".000Z," + std::to_string(i) +
               ".000,0.0,,20,-1,1,every\n";
    std::string svg = Loaded(csv);
    EXPECT_TRUE(Contains(svg, "offsets +30, +20 dB"));
    EXPECT_EQ(Count(svg, "<rect class=\"limits\""), 2u);
    EXPECT_TRUE(Contains(svg, ">PASS<")) << "both runs pass, by rules of their own";
    EXPECT_TRUE(Contains(svg, ">high 11<") && Contains(svg, ">low -1<"));
    EXPECT_EQ(Count(svg, "outside-limits\" cx"), 0u);
}

// A run of the simulated sensor says so in its heading.
TEST(ChartReadingTest, SimulatedReadingsSaySo)
{
    std::string run = "{\"type\":\"run\",\"instrument\":\"NRPZ\",\"started_utc\":\"2026-12-11T16:21:47.000Z\","
                      "\"driver_identity\":\"simulated sensor (not a real sensor)\"}\n";
    EXPECT_TRUE(Contains(Loaded(run + RunText(Written::Json, 10, 1.0, 0, 0.0, Noise)), "NRPZ (simulated)"));
}

/* ---- Rendering ---------------------------------------------------------------- */

class ChartRenderingTest : public ScratchTest {};

// What the docs' images are made with draws every kind of chart: the
// 40-reading run with limits, a day, an appended run, an hour with a gap.
TEST_F(ChartRenderingTest, RsvgConvertDrawsEveryKindOfChart)
{
    if (!SvgRendererAvailable())
        GTEST_SKIP() << "rsvg-convert is not installed (librsvg2-bin; scripts/install-deps.sh test)";
    auto power = [](long i) { return i % 200 == 0 ? std::nan("") : Noise(i); };
    std::string appended = RunText(Written::CsvDbm, 30, 1.0, 0, 0.0, Noise);
    appended += appended.substr(appended.find('\n') + 1);
    const std::pair<const char *, std::string> charts[] = {
        {"limits", RunText(Written::CsvDbm, 40, 0.05, 0, 0.0, Noise, ",limit_low_dbm,limit_high_dbm,limit_on",
                           "-20.01,-19.9,every")},
        {"day", RunText(Written::CsvDbm, 86400, 1.0, 40000, 600.0, power)},
        {"appended", appended},
        {"gap", RunText(Written::Json, 3600, 1.0, 1800, 300.0, Noise)},
    };
    for (const auto &chart : charts) {
        SCOPED_TRACE(chart.first);
        std::string error;
        EXPECT_TRUE(SvgRenderPng(Loaded(chart.second), scratch / (std::string(chart.first) + ".png"), 960, 540, error))
            << error;
    }
}

} // namespace
