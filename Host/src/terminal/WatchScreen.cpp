#include "terminal/WatchScreen.h"

#include "formats/Numbers.h"
#include "formats/ReadingFormat.h"
#include "terminal/BigText.h"

#include <algorithm>
#include <cmath>
#include <limits>

/* The reading as the big digits show it: two decimals, or what went wrong. */
static std::string WatchBigValue(double dbm)
{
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
    return std::isfinite(dbm) ? FormatNumber("%.3f", dbm) : "--";
}

std::string WatchBar(double dbm, double minimum, double maximum, int width, bool utf8)
{
    width = std::max(width, 0);
    int filled = 0;
    if (!std::isnan(dbm)) {
        double fraction = maximum > minimum ? (dbm - minimum) / (maximum - minimum) : 0.0;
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
    std::deque<double>::const_iterator first;
    std::size_t shown = 0;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    WatchTrendSpan(const std::deque<double> &readings, int width)
    {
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
    width = std::max(width, 0);
    // The latest readings that fit, right-aligned; blank before them.
    const WatchTrendSpan span(readings, width);
    static const char *const Blocks[] = {"\u2581", "\u2582", "\u2583", "\u2584",
                                         "\u2585", "\u2586", "\u2587", "\u2588"};
    static const char Ramp[] = "_.-~=+*#";
    std::string trend(static_cast<std::size_t>(width) - span.shown, ' ');
    for (auto it = span.first; it != readings.end(); ++it) {
        if (!std::isfinite(*it)) {
            trend += ' '; // a failed reading is a gap
            continue;
        }
        const double range = span.high - span.low;
        int level = range > 0.0 ? static_cast<int>(std::lround((*it - span.low) / range * 7.0)) : 3;
        trend += utf8 ? std::string(Blocks[level]) : std::string(1, Ramp[level]);
    }
    return trend;
}

void WatchKeep(WatchState &state, double dbm)
{
    state.recent.push_back(dbm);
    if (state.recent.size() > WatchTrendReadings)
        state.recent.pop_front();
}

namespace {

/* The range the trend is scaled to, for its label. */
std::string WatchTrendRange(const std::deque<double> &readings, int width)
{
    const WatchTrendSpan span(readings, width);
    return std::isfinite(span.low) ? FormatNumber("%.2f", span.low) + ".." + FormatNumber("%.2f", span.high) : "--";
}

/* Lines of the screen that a narrow terminal cuts rather than wraps. */
class WatchLines {
public:
    explicit WatchLines(int columns) : columns_(columns) {}

    void add(const std::string &text)
    {
        std::string line = " " + text;
        if (columns_ > 1 && static_cast<int>(line.size()) >= columns_)
            line.resize(static_cast<std::size_t>(columns_ - 1));
        screen_ += line + "\n";
    }

    /* A line that is known to fit (it may hold multi-byte characters). */
    void addFitting(const std::string &text) { screen_ += " " + text + "\n"; }
    void blank() { screen_ += "\n"; }
    const std::string &text() const { return screen_; }

private:
    int columns_;
    std::string screen_;
};

void WatchNotes(const WatchState &state, WatchLines &lines)
{
    for (const std::string &message : state.messages)
        lines.add("plug-in: " + message);
    if (!state.sensor.empty())
        lines.add(state.sensor);
}

std::string WatchFigures(const ReadingStatistics &s)
{
    return "min " + WatchFigure(s.minimumDbm()) + "   max " + WatchFigure(s.maximumDbm()) + "   mean " +
           WatchFigure(s.meanDbm()) + " dBm   failed " + std::to_string(s.failed());
}

std::string WatchLatest(const WatchState &state)
{
    std::string reading = FormatTextReading({state.index, "", 0.0, state.latestDbm, LimitFlag::Inside},
                                            PowerUnit::Dbm, PowerLimits());
    reading.pop_back();
    return reading;
}

/* Under 30 columns: a few short plain lines. */
std::string WatchPlain(const WatchState &state, int columns)
{
    WatchLines lines(columns);
    if (state.index == 0) {
        lines.add("waiting for the");
        lines.add("first reading");
        return lines.text();
    }
    const ReadingStatistics &s = state.statistics;
    lines.add(WatchLatest(state));
    lines.add("#" + std::to_string(state.index) + " failed " + std::to_string(s.failed()));
    lines.add("min  " + WatchFigure(s.minimumDbm()));
    lines.add("max  " + WatchFigure(s.maximumDbm()));
    lines.add("mean " + WatchFigure(s.meanDbm()));
    WatchNotes(state, lines);
    return lines.text();
}

/* The bar between the plug-in's power limits, with its ends labelled. */
std::string WatchLimitBar(const WatchState &state, int columns, bool utf8)
{
    std::string low = FormatNumber("%g", state.powerMinimum) + " dBm ";
    std::string high = " " + FormatNumber("%g", state.powerMaximum) + " dBm";
    int barWidth = columns - 2 - static_cast<int>(low.size() + high.size()) - 2;
    return low + "[" + WatchBar(state.index > 0 ? state.latestDbm : NAN, state.powerMinimum, state.powerMaximum,
                                barWidth, utf8) +
           "]" + high;
}

std::string WatchTrendLine(const WatchState &state, int columns, bool utf8)
{
    // The range label takes what it needs; the trend gets the rest.
    std::string label = "trend ";
    int width = columns - 2 - static_cast<int>(label.size()) - 2;
    std::string range = WatchTrendRange(state.recent, width);
    width -= static_cast<int>(range.size());
    return label + WatchTrend(state.recent, width, utf8) + "  " + WatchTrendRange(state.recent, width);
}

} // namespace

std::string WatchScreenRender(const WatchState &state, int columns, bool utf8)
{
    if (columns < WatchCompactColumns)
        return WatchPlain(state, columns);
    WatchLines lines(columns);
    lines.add(state.instrument + "    reading " + std::to_string(state.index));
    lines.blank();
    if (columns < WatchFullColumns) {
        // Compact: the reading in ordinary type.
        lines.add(state.index == 0 ? "waiting for the first reading" : WatchLatest(state));
    } else if (state.index == 0) {
        for (int row = 0; row < BigTextRows; ++row)
            lines.add(row == BigTextRows / 2 ? "waiting for the first reading" : "");
    } else {
        std::string value = WatchBigValue(state.latestDbm);
        std::string ink = utf8 ? "\u2588" : "#";
        // Square-looking dots where they fit, narrow ones otherwise.
        int dotWidth = BigTextColumns(value, 2) + 5 <= columns ? 2 : 1;
        std::vector<std::string> rows = BigTextRender(value, dotWidth, ink);
        for (std::size_t row = 0; row < rows.size(); ++row)
            lines.addFitting(rows[row] + (row + 1 == rows.size() ? "  dBm" : ""));
    }
    lines.blank();
    lines.addFitting(WatchLimitBar(state, columns, utf8));
    lines.addFitting(WatchTrendLine(state, columns, utf8));
    lines.blank();
    lines.add(WatchFigures(state.statistics));
    lines.blank();
    WatchNotes(state, lines);
    lines.add("Ctrl-C to stop");
    return lines.text();
}

std::string WatchLine(const WatchState &state)
{
    const ReadingStatistics &s = state.statistics;
    return std::to_string(state.index) + " " + WatchLatest(state) + "  min " + WatchFigure(s.minimumDbm()) +
           "  max " + WatchFigure(s.maximumDbm()) + "  mean " + WatchFigure(s.meanDbm()) + "\n";
}

void WatchRemember(WatchState &state, const std::string &line)
{
    state.messages.push_back(line);
    if (state.messages.size() > WatchMessageLines)
        state.messages.erase(state.messages.begin());
}
