/*
 * Turns a WatchState into the text of the live display and keeps the state's trend readings and
 * short-lived messages. WatchScreenRender asks WatchCompose for the screen at rising levels, each
 * leaving out more kinds of line, until the lines fit the rows. Each line is kept narrower than
 * the terminal by WatchFit, which drops whole fields in rank order, or by WatchCut, which cuts
 * words with an ellipsis. Widths are counted in UTF-8 characters by WatchCells, not in bytes. The
 * trend and its range label both scale through WatchTrendSpan, so they agree on low and high.
 */
#include "terminal/WatchScreen.h"

#include "formats/Numbers.h"
#include "formats/ReadingFormat.h"
#include "readings/LimitVerdict.h"
#include "terminal/BigText.h"

#include <algorithm>
#include <cmath>
#include <limits>

/* The reading as the big digits show it: two decimals, or what went wrong. */
static std::string WatchBigValue(double dbm)
{
    // The big digits receive these words instead of a number when the reading failed or is
    // infinite.
    switch (ReadingStatusOf(dbm)) {
    case ReadingStatus::Failed:
        return "nan";
    case ReadingStatus::MinusInfinity:
        return "-inf";
    case ReadingStatus::PlusInfinity:
        return "+inf";
    case ReadingStatus::Ok:
        break;
    }
    return FormatNumber("%.2f", dbm);
}

static std::string WatchFigure(double dbm)
{
    // Any infinite or NaN figure shows as "--".
    return std::isfinite(dbm) ? FormatNumber("%.3f", dbm) : "--";
}

std::string WatchBar(double dbm, double minimum, double maximum, int width, bool utf8)
{
    width = std::max(width, 0);
    int filled = 0;
    // A NaN reading leaves the bar empty. An infinite reading is clamped to full or empty instead.
    if (!std::isnan(dbm)) {
        // Equal or reversed limits give an empty bar. For example, -20 dBm between -60 and 0 is
        // 0.667 of the range, so a width of 30 fills lround(20.0) = 20 cells.
        double fraction = maximum > minimum ? (dbm - minimum) / (maximum - minimum) : 0.0;
        // Infinite limits can make the fraction NaN; it then counts as empty.
        if (std::isnan(fraction))
            fraction = 0.0;
        fraction = std::min(1.0, std::max(0.0, fraction));
        filled = static_cast<int>(std::lround(fraction * width));
    }
    std::string bar;
    for (int i = 0; i < width; ++i)
        bar += i < filled ? (utf8 ? "\u2588" : "#") : (utf8 ? "\u2591" : ".");
    return bar;
}

namespace {

/* The latest readings a trend of width columns shows, and the range of
 * the finite ones among them (low > high when there are none). */
struct WatchTrendSpan {
    // Points at the oldest reading shown: the last `shown` readings of the deque.
    std::deque<double>::const_iterator first;
    std::size_t shown = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    // A given band seeds low and high, so the scale always covers the band even when every reading
    // lies inside it.
    WatchTrendSpan(const std::deque<double> &readings, int width, const PassLimits &band = PassLimits())
    {
        if (band.given) {
            low = band.low;
            high = band.high;
        }
        // For example, 100 readings and width 40 give shown 40, starting at index 60. With fewer
        // readings than width, all are shown.
        shown = std::min(readings.size(), static_cast<std::size_t>(std::max(width, 0)));
        first = readings.end() - static_cast<std::ptrdiff_t>(shown);
        for (auto it = first; it != readings.end(); ++it) {
            if (std::isfinite(*it)) {
                low = std::min(low, *it);
                high = std::max(high, *it);
            }
        }
    }
};

} // namespace

std::string WatchTrend(const std::deque<double> &readings, int width, bool utf8)
{
    return WatchTrendBanded(readings, width, utf8, PassLimits(), false);
}

std::string WatchTrendBanded(const std::deque<double> &readings, int width, bool utf8, const PassLimits &band,
                             bool colour)
{
    width = std::max(width, 0);
    // The latest readings that fit, right-aligned; blank before them.
    const WatchTrendSpan span(readings, width, band);
    static const char *const Blocks[] = {"\u2581", "\u2582", "\u2583", "\u2584",
                                         "\u2585", "\u2586", "\u2587", "\u2588"};
    static const char Ramp[] = "_.-~=+*#";
    // Pads on the left with width minus shown blanks, so the newest reading is always in the last
    // cell.
    std::string trend(static_cast<std::size_t>(width) - span.shown, ' ');
    for (auto it = span.first; it != readings.end(); ++it) {
        if (!std::isfinite(*it)) {
            trend += ' '; // a failed reading is a gap
            continue;
        }
        const double range = span.high - span.low;
        // Maps each finite reading onto eight levels, 0 to 7; it stays in range because every
        // finite reading lies within low and high. For example, low -21 and high -19 put -20 at
        // 3.5, and lround gives 4. A zero range (one finite reading, or all equal) uses the middle
        // level 3.
        int level = range > 0.0 ? static_cast<int>(std::lround((*it - span.low) / range * 7.0)) : 3;
        std::string cell = utf8 ? std::string(Blocks[level]) : std::string(1, Ramp[level]);
        // A reading outside the band replaces its block with '!' without colour. With colour it
        // keeps its block, wrapped in red and a reset.
        if (band.given && !LimitWithin(*it, band.low, band.high))
            cell = colour ? std::string("\x1b[31m").append(cell).append("\x1b[0m") : std::string("!");
        trend += cell;
    }
    return trend;
}

void WatchKeep(WatchState &state, double dbm)
{
    state.recent.push_back(dbm);
    // Drops the oldest reading once more than WatchTrendReadings (512) are held.
    if (state.recent.size() > WatchTrendReadings)
        state.recent.pop_front();
}

namespace {

/* The range the trend is scaled to, for its label, and the band on it. */
std::string WatchTrendRange(const std::deque<double> &readings, int width, const PassLimits &band)
{
    const WatchTrendSpan span(readings, width, band);
    // "--" appears only when no reading is finite and no band is given. With a band, low and high
    // are finite.
    std::string range =
        std::isfinite(span.low) ? FormatNumber("%.2f", span.low) + ".." + FormatNumber("%.2f", span.high) : "--";
    if (band.given)
        range += " band " + FormatNumber("%g", band.low) + ".." + FormatNumber("%g", band.high);
    return range;
}

/* A reading outside the band, said beside it. */
std::string WatchOutsideMark(const WatchState &state)
{
    // There is no mark before the first reading or when no band is set.
    if (!state.band.given || state.index == 0 || LimitWithin(state.latestDbm, state.band.low, state.band.high))
        return std::string();
    return state.colour ? "  \x1b[31mOUTSIDE\x1b[0m" : "  OUTSIDE";
}

/* Characters, not bytes: what a line takes on the terminal. */
int WatchCells(const std::string &text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so each character, block
    // characters included, counts one cell.
    int cells = 0;
    for (char c : text)
        cells += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return cells;
}

/* text in at most room cells: cut at a character, with an ellipsis. For
 * words, never for figures. */
std::string WatchCut(const std::string &text, int room, bool utf8)
{
    if (WatchCells(text) <= room)
        return text;
    const std::string ellipsis = utf8 ? "\u2026" : "...";
    // For example, room 10 keeps 9 characters plus the one-cell "…", or 7 plus "..." in ASCII. A
    // room too small even for the ellipsis gives an empty string.
    int keep = room - WatchCells(ellipsis);
    if (keep <= 0)
        return std::string();
    std::string cut;
    int cells = 0;
    for (char c : text) {
        bool starts = (static_cast<unsigned char>(c) & 0xc0) != 0x80;
        // Stops at the first byte of character keep+1, so a multi-byte character is either kept
        // whole or left out.
        if (starts && cells++ == keep)
            break;
        cut += c;
    }
    return cut + ellipsis;
}

/* A field of a line and how much it matters: 0 first. */
struct WatchField {
    std::string text;
    int rank;
};

/* The fields that fit in room cells, most important first, shown in
 * their own order: whole fields are left out, never cut. */
std::string WatchFit(const std::vector<WatchField> &fields, const std::string &separator, int room)
{
    // Takes fields greedily, rank 0 first, and within a rank left to right. A field that does not
    // fit does not stop a later, shorter field of the same or lower importance from being taken.
    std::vector<bool> taken(fields.size(), false);
    int used = 0;
    int count = 0;
    int maxRank = 0;
    for (const WatchField &field : fields)
        maxRank = std::max(maxRank, field.rank);
    for (int rank = 0; rank <= maxRank; ++rank) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].rank != rank)
                continue;
            // Every field after the first one taken is charged one separator. This matches the n-1
            // separators of the joined line, whatever order the fields end up in.
            int width = WatchCells(fields[i].text) + (count > 0 ? WatchCells(separator) : 0);
            if (used + width <= room) {
                taken[i] = true;
                used += width;
                ++count;
            }
        }
    }
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (taken[i])
            line += (line.empty() ? "" : separator) + fields[i].text;
    }
    return line;
}

/* What leaves the screen as it gets lower, in this order. */
enum WatchLevel {
    // Level N leaves out every kind whose value is N or less. Level 0 shows everything; level 8
    // (WatchMessagesGo) is the last one tried.
    WatchBlanksGo = 1,
    WatchHintGoes,
    WatchTrendGoes,
    WatchBarGoes,
    WatchBigDigitsGo,
    WatchFiguresGo,
    WatchTitleGoes,
    WatchMessagesGo,
};

std::string WatchLatest(const WatchState &state)
{
    // Formats the latest reading as a plain dBm reading, flagged inside, with default limits. The
    // formatted text's last character is then dropped before the band mark is added.
    std::string reading = FormatTextReading({state.index, "", 0.0, state.latestDbm, LimitFlag::Inside},
                                            PowerUnit::Dbm, PowerLimits());
    reading.pop_back();
    return reading + WatchOutsideMark(state);
}

/* The reading, with the failed count when no figures show it: on the
 * same line where it fits, else on a line of its own. */
std::vector<std::string> WatchReadingLines(const WatchState &state, bool withFailed, int room)
{
    // 29 is the length of "waiting for the first reading"; a narrower room gets just "waiting".
    if (state.index == 0)
        return {room >= 29 ? "waiting for the first reading" : "waiting"};
    std::string latest = WatchLatest(state);
    // The text before the first space: the number without the unit.
    std::string value = latest.substr(0, latest.find(' '));
    std::string reading = WatchCells(latest) <= room ? latest : value;
    if (!withFailed || state.statistics.failed() == 0)
        return {reading};
    std::string failed = "   failed " + std::to_string(state.statistics.failed());
    // Tries the full reading plus the failed count, then the bare number plus the count. Only when
    // neither fits does the count get its own line, without the leading spaces.
    for (std::string shown : {latest, value}) {
        shown += failed;
        if (WatchCells(shown) <= room)
            return {shown};
    }
    failed.erase(0, 3);
    // The count's own line is fitted rather than cut, so it comes out empty when even "failed N"
    // does not fit.
    return {reading, WatchFit({{failed, 0}}, "", room)};
}

std::string WatchFigures(const ReadingStatistics &s, int room)
{
    bool failed = s.failed() > 0;
    // A nonzero failed count has rank 0 and is dropped last. Otherwise fields are dropped in the
    // order failed (rank 4), max, min, mean.
    return WatchFit({{"min " + WatchFigure(s.minimumDbm()), 2},
                     {"max " + WatchFigure(s.maximumDbm()), 3},
                     {"mean " + WatchFigure(s.meanDbm()) + " dBm", 1},
                     {"failed " + std::to_string(s.failed()), failed ? 0 : 4}},
                    "   ", room);
}

/* The bar between the plug-in's power limits, with its ends labelled. */
std::string WatchLimitBar(const WatchState &state, int columns, bool utf8)
{
    std::string low = FormatNumber("%g", state.powerMinimum) + " dBm ";
    std::string high = " " + FormatNumber("%g", state.powerMaximum) + " dBm";
    // Subtracts the margin-and-last-column 2, the labels and the 2 brackets. For example, limits
    // -60 and 20 give labels of 8 and 7 bytes, so 80 columns leave 80 - 2 - 15 - 2 = 61 cells.
    int barWidth = columns - 2 - static_cast<int>(low.size() + high.size()) - 2;
    // NaN before the first reading gives an empty bar.
    return low + "[" + WatchBar(state.index > 0 ? state.latestDbm : NAN, state.powerMinimum, state.powerMaximum,
                                barWidth, utf8) +
           "]" + high;
}

std::string WatchTrendLine(const WatchState &state, int columns, bool utf8)
{
    // The range label takes what it needs; the trend gets the rest.
    std::string label = "trend ";
    // The 2-space gap before the range label is reserved here; the label's own length is taken off
    // the trend's width next.
    int width = columns - 2 - static_cast<int>(label.size()) - 2;
    std::string range = WatchTrendRange(state.recent, width, state.band);
    width -= static_cast<int>(range.size());
    return label + WatchTrendBanded(state.recent, width, utf8, state.band, state.colour) + "  " +
           WatchTrendRange(state.recent, width, state.band);
}

/* The large digits, or the wait for the first reading in their place. */
std::vector<std::string> WatchBigDigits(const WatchState &state, int columns, bool utf8)
{
    std::vector<std::string> lines;
    if (state.index == 0) {
        // Puts the waiting text on the middle of the BigTextRows rows so the screen keeps its
        // height.
        for (int row = 0; row < BigTextRows; ++row)
            lines.push_back(row == BigTextRows / 2 ? "waiting for the first reading" : "");
        return lines;
    }
    std::string value = WatchBigValue(state.latestDbm);
    std::string ink = utf8 ? "\u2588" : "#";
    // Square-looking dots where they fit, narrow ones otherwise.
    int dotWidth = BigTextColumns(value, 2) + 5 <= columns ? 2 : 1;
    std::vector<std::string> rows = BigTextRender(value, dotWidth, ink);
    for (std::size_t row = 0; row < rows.size(); ++row)
        lines.push_back(rows[row] + (row + 1 == rows.size() ? "  dBm" : ""));
    return lines;
}

/* The screen's lines (without the margin) with what `level` leaves out. */
std::vector<std::string> WatchCompose(const WatchState &state, int columns, bool utf8, int level)
{
    // A line never reaches the last column: a terminal would wrap it.
    const int room = columns - 2;
    // A kind of line shows while the level is below the value at which it goes.
    auto shows = [level](int goesAt) { return level < goesAt; };
    std::vector<std::string> lines;
    const ReadingStatistics &s = state.statistics;
    // Under WatchCompactColumns only the reading, index and figures are shown. There is no title,
    // bar, trend, blank line or hint.
    if (columns < WatchCompactColumns) {
        if (state.index == 0) {
            lines.push_back(WatchCut("waiting for the", room, utf8));
            lines.push_back(WatchCut("first reading", room, utf8));
        } else {
            for (const std::string &line : WatchReadingLines(state, !shows(WatchFiguresGo), room))
                lines.push_back(line);
            if (shows(WatchFiguresGo)) {
                // The index and the failed count share one line. A nonzero count has rank 0, so it
                // outlives the index.
                lines.push_back(WatchFit({{"#" + std::to_string(state.index), 1},
                                          {"failed " + std::to_string(s.failed()), s.failed() > 0 ? 0 : 2}},
                                         " ", room));
                // Each figure is fitted alone on its own line, so in a very narrow room it
                // vanishes rather than being cut.
                for (const WatchField &figure : {WatchField{"min  " + WatchFigure(s.minimumDbm()), 0},
                                                 WatchField{"max  " + WatchFigure(s.maximumDbm()), 0},
                                                 WatchField{"mean " + WatchFigure(s.meanDbm()), 0}})
                    lines.push_back(WatchFit({figure}, "", room));
            }
        }
    } else {
        if (shows(WatchTitleGoes))
            lines.push_back(WatchFit({{state.instrument, 1}, {"reading " + std::to_string(state.index), 0}}, "    ", room));
        if (shows(WatchBlanksGo))
            lines.emplace_back();
        // Big digits need at least WatchFullColumns; narrower screens, or a level that drops the
        // digits, get the one-line reading instead.
        if (columns >= WatchFullColumns && shows(WatchBigDigitsGo)) {
            for (const std::string &line : WatchBigDigits(state, columns, utf8))
                lines.push_back(line);
        } else {
            // Once the figures are dropped, the reading line carries the failed count.
            for (const std::string &line : WatchReadingLines(state, !shows(WatchFiguresGo), room))
                lines.push_back(line);
        }
        if (shows(WatchBlanksGo))
            lines.emplace_back();
        if (shows(WatchBarGoes))
            lines.push_back(WatchLimitBar(state, columns, utf8));
        if (shows(WatchTrendGoes))
            lines.push_back(WatchTrendLine(state, columns, utf8));
        // This blank line goes together with the bar.
        if (shows(WatchBlanksGo) && shows(WatchBarGoes))
            lines.emplace_back();
        if (shows(WatchFiguresGo))
            lines.push_back(WatchFigures(s, room));
        if (shows(WatchBlanksGo))
            lines.emplace_back();
    }
    if (shows(WatchMessagesGo)) {
        for (const WatchMessage &message : state.messages)
            lines.push_back(WatchCut((message.time.empty() ? "" : message.time + " ") + message.text, room, utf8));
    }
    // The sensor's status is tied to no level, so it shows at every level.
    if (!state.sensor.empty())
        lines.push_back(WatchCut(state.sensor, room, utf8));
    if (columns >= WatchCompactColumns && shows(WatchHintGoes))
        lines.emplace_back("Ctrl-C to stop");
    return lines;
}

} // namespace

std::string WatchScreenRender(const WatchState &state, int columns, int rows, bool utf8)
{
    std::vector<std::string> lines;
    // Recomposes at each level from 0 up and keeps the first that fits. When rows is 0 or less,
    // level 0 is kept at once.
    for (int level = 0; level <= WatchMessagesGo; ++level) {
        lines = WatchCompose(state, columns, utf8, level);
        if (rows <= 0 || static_cast<int>(lines.size()) <= rows)
            break;
    }
    // Lower still: the top lines, the reading first among them.
    if (rows > 0 && static_cast<int>(lines.size()) > rows)
        lines.resize(static_cast<std::size_t>(rows));
    std::string screen;
    for (const std::string &line : lines)
        screen += line.empty() ? "\n" : " " + line + "\n";
    return screen;
}

std::string WatchScreenRender(const WatchState &state, int columns, bool utf8)
{
    // A rows value of 0 means no height limit, so level 0 is always used.
    return WatchScreenRender(state, columns, 0, utf8);
}

std::string WatchLine(const WatchState &state)
{
    const ReadingStatistics &s = state.statistics;
    // Figures use three decimals, or "--" for a non-finite one; the line ends in '\n'.
    return std::to_string(state.index) + " " + WatchLatest(state) + "  min " + WatchFigure(s.minimumDbm()) +
           "  max " + WatchFigure(s.maximumDbm()) + "  mean " + WatchFigure(s.meanDbm()) + "\n";
}

namespace {

void WatchKeepMessage(WatchState &state, WatchMessage message)
{
    state.messages.push_back(std::move(message));
    // Keeps at most WatchMessageLines (3) messages, erasing from the front, where the oldest one
    // is.
    if (state.messages.size() > WatchMessageLines)
        state.messages.erase(state.messages.begin());
}

} // namespace

void WatchRemember(WatchState &state, const std::string &line, const std::string &time, double at)
{
    // Only the text gets the "plug-in: " prefix; the time and age are kept as given.
    WatchKeepMessage(state, {"plug-in: " + line, time, at});
}

void WatchNote(WatchState &state, const std::string &note, const std::string &time, double at)
{
    WatchKeepMessage(state, {note, time, at});
}

bool WatchForget(WatchState &state, double now)
{
    std::size_t before = state.messages.size();
    // Removes messages WatchMessageSeconds (60 s) old or older at `now`. The result is true when
    // any message was removed.
    state.messages.erase(std::remove_if(state.messages.begin(), state.messages.end(),
                                        [now](const WatchMessage &m) { return now - m.at >= WatchMessageSeconds; }),
                         state.messages.end());
    return state.messages.size() != before;
}
