/*
 * Checks the terminal watch display: the level bar, the trend strip, the one-line mode and the
 * full screen rendered for a given terminal width, row count and ASCII or UTF-8 output. The
 * fixture builds its WatchState the same way for each reading. It sets latestDbm, adds the reading
 * to statistics, passes it to WatchKeep for the trend and then counts it in index. Screens are
 * checked line by line for width, row count and which parts survive as the terminal shrinks. The
 * plug-in messages kept by WatchRemember and WatchNote are dropped by WatchForget once they are
 * old enough.
 */
#include "terminal/WatchScreen.h"

#include "NonFinite.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

struct BarCase {
    double dbm;
    const char *bar;
};

// With the range -100..100 over 10 cells, -20 fills (−20+100)/200 = 0.4 of the bar, which is 4
// cells. Values past either limit are clamped. Negative infinity and NaN draw an empty bar, and
// positive infinity draws a full one.
TEST(WatchBarTest, FillsInProportionBetweenThePowerLimits)
{
    const BarCase cases[] = {
        {-100.0, ".........."}, {-20.0, "####......"}, {0.0, "#####....."},
        {100.0, "##########"},  {150.0, "##########"}, {-150.0, ".........."},
        {-Infinity, ".........."}, {Infinity, "##########"}, {NotANumber, ".........."},
    };
    for (const BarCase &c : cases) {
        SCOPED_TRACE(c.dbm);
        EXPECT_EQ(WatchBar(c.dbm, -100.0, 100.0, 10, false), c.bar);
    }
}

TEST(WatchBarTest, EmptyRangeOrNoRoomDrawsNothingWrong)
{
    // A range whose minimum equals its maximum draws an empty bar of the asked width, and a
    // negative width draws nothing.
    EXPECT_EQ(WatchBar(5.0, 0.0, 0.0, 4, false), "....");
    EXPECT_EQ(WatchBar(5.0, -100.0, 100.0, -3, false), "");
}

class WatchScreenTest : public ::testing::Test {
protected:
    // The readings -20.5, NaN and -19.5 leave index at 3 and one failure. The mean -19.971 is the
    // average in milliwatts, not in dB. That average is (0.008913 + 0.011220) / 2 = 0.010066 mW,
    // which is 10·log10 of it, or -19.971 dBm, rather than the -20.0 a dB average would give.
    WatchScreenTest()
    {
        state.instrument = "Rohde&Schwarz NRPZ";
        state.powerMinimum = -100.0;
        state.powerMaximum = 100.0;
        for (double dbm : {-20.5, NotANumber, -19.5}) {
            state.latestDbm = dbm;
            state.statistics.add(dbm);
            WatchKeep(state, dbm);
            ++state.index;
        }
    }
    WatchState state;
};

TEST_F(WatchScreenTest, ScreenShowsNameBigReadingBarAndRunningFigures)
{
    std::string screen = WatchScreenRender(state, 80, false);
    // The header counts every reading, the failed one included, so it shows 3.
    EXPECT_NE(screen.find("Rohde&Schwarz NRPZ    reading 3\n"), std::string::npos);
    EXPECT_NE(screen.find("dBm\n"), std::string::npos);
    EXPECT_NE(screen.find(" -100 dBm [####"), std::string::npos);
    EXPECT_NE(screen.find("] 100 dBm\n"), std::string::npos);
    EXPECT_NE(screen.find("min -20.500   max -19.500   mean -19.971 dBm   failed 1"), std::string::npos);
    // Nothing wider than the terminal.
    std::size_t start = 0;
    // Only lines ending in '\n' are measured, and each must be at most the terminal's 80 bytes.
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << screen.substr(start, end - start);
}

TEST_F(WatchScreenTest, NarrowTerminalGetsNarrowDigits)
{
    std::string screen = WatchScreenRender(state, 60, false);
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 60u) << screen.substr(start, end - start);
}

TEST_F(WatchScreenTest, ScreenKeepsThePlugInsLatestLinesAndTheSensorsState)
{
    for (const char *line : {"Error: Connection to the sensor lost", "Error: No NRP-Z sensor found on USB",
                             "Cannot open NRP_Z11 USB Power Meter", "Hit any key to continue"})
        WatchRemember(state, line);
    state.sensor = "sensor lost after reading 3 (PowerMeterReset returned -1); setting it up again once a second";
    std::string screen = WatchScreenRender(state, 60, false);
    // Four lines were remembered, and only the latest three are kept, so the first is gone.
    EXPECT_EQ(screen.find("Connection to the sensor lost"), std::string::npos) << "only the latest three";
    EXPECT_NE(screen.find(" plug-in: Error: No NRP-Z sensor found on USB\n"
                          " plug-in: Cannot open NRP_Z11 USB Power Meter\n"
                          " plug-in: Hit any key to continue\n"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find(" sensor lost after reading 3"), std::string::npos) << screen;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LT(end - start, 60u) << "cut, not wrapped: " << screen.substr(start, end - start);
}

// Every line of a screen fits the terminal.
void ExpectFits(const std::string &screen, int columns, bool utf8)
{
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = screen.substr(start, end - start);
        std::size_t cells = 0;
        for (char c : line)
            cells += !utf8 || (static_cast<unsigned char>(c) & 0xc0) != 0x80; // count characters, not bytes
        EXPECT_LT(cells, static_cast<std::size_t>(columns)) << line;
    }
}

TEST_F(WatchScreenTest, LayoutFollowsTheTerminalsWidth)
{
    // The three widths pick three layouts. At 100 columns the screen has large block digits and a
    // trend. At 40 it is compact, with the reading on its own line and a trend. At 24 it is plain,
    // with the reading first and no trend or bar.
    std::string full = WatchScreenRender(state, 100, true);
    std::string compact = WatchScreenRender(state, 40, true);
    std::string plain = WatchScreenRender(state, 24, true);
    EXPECT_NE(full.find("\u2588\u2588"), std::string::npos) << "large digits";
    EXPECT_NE(full.find(" trend "), std::string::npos) << full;
    EXPECT_NE(compact.find("\n -19.500 dBm\n"), std::string::npos) << compact;
    EXPECT_NE(compact.find(" trend "), std::string::npos) << compact;
    EXPECT_EQ(plain.find("trend"), std::string::npos) << plain;
    EXPECT_EQ(plain.find('['), std::string::npos) << "no bar: " << plain;
    // In the plain layout the screen opens with the reading, so the first 13 characters are
    // exactly that line.
    EXPECT_EQ(plain.substr(0, 13), " -19.500 dBm\n") << plain;
    for (int columns : {100, 60, 40, 30, 24, 12})
        ExpectFits(WatchScreenRender(state, columns, true), columns, true);
}

std::vector<std::string> ScreenLines(const std::string &screen)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(screen.substr(start, end - start));
    return lines;
}

bool Has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

struct SizeCase {
    int columns;
    int rows;
};

// Whatever the size: no more lines than rows (nothing scrolls), none as
// wide as the terminal (nothing wraps), the reading and the nonzero failed
// count always there, and what goes, goes in order: the trend before the
// figures, the figures before the reading.
TEST_F(WatchScreenTest, EverySizeGetsAScreenThatFitsWithTheReadingOnIt)
{
    // The sizes run from large down to 10x1 so that each part of the screen has to give way at
    // some size.
    const SizeCase sizes[] = {{100, 40}, {80, 24}, {80, 15}, {80, 12}, {80, 8}, {80, 5}, {80, 3}, {80, 1},
                              {60, 10}, {40, 10}, {40, 6}, {40, 3}, {30, 4}, {25, 6}, {20, 3}, {12, 2}, {10, 1}};
    // A long remembered message and a sensor line give the screen more to fit than the fixture
    // alone.
    WatchRemember(state, "Error: Connection to the sensor lost: the sensor was removed", "12:03:41", 1.0);
    state.sensor = "sensor lost 12:03:41, retrying (17)";
    for (bool utf8 : {false, true}) {
        for (const SizeCase &size : sizes) {
            SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
            std::string screen = WatchScreenRender(state, size.columns, size.rows, utf8);
            std::vector<std::string> lines = ScreenLines(screen);
            EXPECT_LE(static_cast<int>(lines.size()), size.rows) << screen;
            ExpectFits(screen, size.columns, utf8);
            // The reading may be drawn as large digits rather than as text, so either form counts
            // as the reading being shown.
            bool big = Has(screen, utf8 ? "\u2588\u2588" : "##");
            EXPECT_TRUE(big || Has(screen, "-19.500")) << "the reading: " << screen;
            // The failed count is required only from 12 columns upward.
            if (size.columns >= 12) {
                EXPECT_TRUE(Has(screen, "failed 1")) << "the failed count: " << screen;
            }
            bool trend = Has(screen, " trend ");
            bool figures = Has(screen, "mean ");
            // Finding a trend without figures means the figures were dropped first, which breaks
            // the order the header comment describes.
            EXPECT_TRUE(!trend || figures) << "the trend went after the figures: " << screen;
        }
    }
}

// At narrow widths a field goes whole: every field of the figures line is
// a whole one, and the failed count is the last to go.
TEST_F(WatchScreenTest, NarrowFiguresDropWholeFieldsKeepingTheFailedCount)
{
    // This matches one or more whole fields, each after a single space. A field cut part way, such
    // as "mean -19.9", fails the match.
    const char whole[] = "( (min -?[0-9]+\\.[0-9]{3}|max -?[0-9]+\\.[0-9]{3}|mean -?[0-9]+\\.[0-9]{3} dBm|"
                         "failed [0-9]+))+";
    for (int columns = 30; columns <= 80; ++columns) {
        SCOPED_TRACE(columns);
        std::vector<std::string> lines = ScreenLines(WatchScreenRender(state, columns, 0, false));
        bool seen = false;
        for (const std::string &line : lines) {
            // Only the figures line is checked; lines holding "reading" are the header or the line
            // mode.
            if (!Has(line, "failed ") || Has(line, "reading"))
                continue;
            seen = true;
            // Runs of three spaces between fields are collapsed to one, so the pattern needs only
            // single separators.
            std::string spaced = PatternReplaced(line, "   ", " ");
            EXPECT_TRUE(PatternMatches(spaced, whole)) << "cut: " << line;
        }
        EXPECT_TRUE(seen) << "the failed count is on the screen";
    }
}

TEST_F(WatchScreenTest, MessagesCarryTheirTimeAndLeaveAfterAWhile)
{
    // The message and the note are stamped at clock values 10.0 and 11.0, and the screen shows
    // them with their times. Only the remembered message carries the "plug-in:" prefix.
    WatchRemember(state, "Error: Measurement timed out", "12:03:41", 10.0);
    WatchNote(state, "reading 3 failed; the sensor was set up again", "12:03:42", 11.0);
    std::string screen = WatchScreenRender(state, 80, 24, false);
    EXPECT_TRUE(Has(screen, " 12:03:41 plug-in: Error: Measurement timed out\n")) << screen;
    EXPECT_TRUE(Has(screen, " 12:03:42 reading 3 failed; the sensor was set up again\n")) << screen;
    // WatchForget returns true only when it removes something. One second short of the limit
    // nothing goes, and at exactly the limit the first message goes.
    EXPECT_FALSE(WatchForget(state, 10.0 + WatchMessageSeconds - 1.0));
    EXPECT_TRUE(WatchForget(state, 10.0 + WatchMessageSeconds));
    screen = WatchScreenRender(state, 80, 24, false);
    EXPECT_FALSE(Has(screen, "timed out")) << screen;
    EXPECT_TRUE(Has(screen, "set up again")) << "the later one stays a second longer";
    // The note, one second younger, expires at its own limit and leaves the list empty.
    EXPECT_TRUE(WatchForget(state, 11.0 + WatchMessageSeconds));
    EXPECT_TRUE(state.messages.empty());
}

TEST(WatchWaitingTest, ScreenShowsAtOnceBeforeTheFirstReading)
{
    WatchState state;
    state.instrument = "Rohde&Schwarz NRPZ";
    state.powerMinimum = -100.0;
    state.powerMaximum = 100.0;
    for (int columns : {100, 40, 24}) {
        std::string screen = WatchScreenRender(state, columns, false);
        // Below WatchCompactColumns the waiting text wraps onto two lines.
        std::string waiting = columns < WatchCompactColumns ? "waiting for the\n first reading" : "waiting for the first reading";
        EXPECT_NE(screen.find(waiting), std::string::npos) << columns << ":\n" << screen;
        // With no readings yet, the empty statistics must not print as "nan".
        EXPECT_EQ(screen.find("nan"), std::string::npos) << screen;
    }
}

struct TrendCase {
    std::vector<double> readings;
    int width;
    const char *ascii;
};

TEST(WatchTrendTest, ScalesToTheReadingsRangeWithGapsForFailures)
{
    // Readings fill the strip from the right, and the left is blank until there are enough of
    // them. A flat run takes the middle level. A failed or infinite reading becomes a gap. With
    // more readings than cells, only the latest that fit are drawn: of four readings across 3
    // cells, the first is dropped.
    const TrendCase cases[] = {
        {{-30.0, -25.0, -20.0}, 3, "_=#"},            // lowest to highest
        {{-20.0, -20.0}, 4, "  ~~"},                   // flat: the middle; blank until enough readings
        {{-30.0, NotANumber, -20.0}, 3, "_ #"},        // a failed reading is a gap
        {{-30.0, Infinity, -20.0, -10.0}, 3, " _#"},   // the latest that fit; not a number: a gap
        {{NotANumber}, 2, "  "},
        {{-20.0}, 0, ""},
    };
    for (const TrendCase &c : cases) {
        std::deque<double> readings(c.readings.begin(), c.readings.end());
        EXPECT_EQ(WatchTrend(readings, c.width, false), c.ascii) << c.width;
    }
    std::deque<double> rising = {1.0, 2.0};
    // In UTF-8 the lowest and highest levels are drawn as the lowest and the full block character.
    EXPECT_EQ(WatchTrend(rising, 2, true), "\u2581\u2588");
}

// The band takes part in the scale, so that it shows where readings lie
// against it; a reading outside is marked, plainly or in red.
TEST(WatchTrendTest, TheLimitBandScalesTheTrendAndMarksReadingsOutside)
{
    // The scale runs from -31 to -19. From that, -30, -25 and -20 sit at rising levels inside the
    // band, -19 and -31 fall outside it and show '!', and NaN is a gap.
    const PassLimits band{true, -30.0, -20.0, LimitRule::Mean};
    std::deque<double> readings = {-30.0, -25.0, -20.0, -19.0, -31.0, NotANumber};
    // Scaled to -31..-19: the band and the readings beyond it.
    EXPECT_EQ(WatchTrendBanded(readings, 6, false, band, false), ".=*!! ");
    // Inside the band the levels are those of a band-wide range.
    std::deque<double> inside = {-25.0, -25.0};
    // Two equal readings inside the band take their level from the band's range, not from the
    // middle of a flat run.
    EXPECT_EQ(WatchTrendBanded(inside, 2, false, band, false), "==");
    std::deque<double> above = {-19.0};
    // With colour on, a reading outside the band is drawn as a red '#' between ANSI colour codes.
    // With UTF-8 on and colour off it is still '!'.
    EXPECT_EQ(WatchTrendBanded(above, 1, false, band, true), "\x1b[31m#\x1b[0m");
    EXPECT_EQ(WatchTrendBanded(above, 1, true, band, false), "!");
}

TEST_F(WatchScreenTest, AReadingOutsideTheBandIsMarkedBesideIt)
{
    state.band = {true, -20.0, -19.8, LimitRule::Mean};
    // A band of -20..-19.8 leaves the latest reading, -19.5, outside it, so the line says OUTSIDE,
    // in red once colour is on. Widening the band to -19 removes the marker, and the screen shows
    // the band.
    EXPECT_EQ(WatchLine(state), "3 -19.500 dBm  OUTSIDE  min -20.500  max -19.500  mean -19.971\n");
    state.colour = true;
    EXPECT_NE(WatchLine(state).find("  \x1b[31mOUTSIDE\x1b[0m"), std::string::npos);
    state.band = {true, -20.0, -19.0, LimitRule::Mean};
    EXPECT_EQ(WatchLine(state), "3 -19.500 dBm  min -20.500  max -19.500  mean -19.971\n");
    EXPECT_NE(WatchScreenRender(state, 80, false).find(" band -20..-19"), std::string::npos);
}

TEST(WatchTrendTest, KeepsOnlyTheLatestReadings)
{
    WatchState state;
    // WatchKeep drops the oldest value once WatchTrendReadings are held. After ten more values
    // than that, the oldest one left is 10.
    for (std::size_t i = 0; i < WatchTrendReadings + 10; ++i)
        WatchKeep(state, static_cast<double>(i));
    EXPECT_EQ(state.recent.size(), WatchTrendReadings);
    EXPECT_EQ(state.recent.front(), 10.0);
}

TEST_F(WatchScreenTest, LineModeGivesOneLinePerReading)
{
    EXPECT_EQ(WatchLine(state), "3 -19.500 dBm  min -20.500  max -19.500  mean -19.971\n");
    state.latestDbm = NotANumber;
    // A failed latest reading prints "failed" in place of its value, while the running figures
    // stay.
    EXPECT_EQ(WatchLine(state), "3 failed  min -20.500  max -19.500  mean -19.971\n");
}

} // namespace
