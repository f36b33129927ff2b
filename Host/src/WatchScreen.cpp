/*
 * Renders the watch view. WatchScreenRender builds the whole screen as one string: the instrument
 * and reading number, the latest value in big digits, a bar placing that value between the power
 * limits, the running min, max, mean and failure count, then recent plug-in messages and the
 * sensor note. WatchLine gives the one-line form for output that is not a live screen.
 * WatchRemember keeps the message list at a fixed length.
 */
#include "WatchScreen.h"

#include "BigText.h"
#include "ReadingFormat.h"

#include <algorithm>
#include <cmath>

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
    // Any non-finite figure shows as "--".
    return std::isfinite(dbm) ? FormatNumber("%.3f", dbm) : "--";
}

std::string WatchBar(double dbm, double minimum, double maximum, int width, bool utf8)
{
    // A negative width, which a narrow terminal produces, draws no bar.
    width = std::max(width, 0);
    int filled = 0;
    // A NaN reading leaves the bar empty.
    if (!std::isnan(dbm)) {
        // For example, -20 dBm between -60 and 0 gives 40/60 ≈ 0.667, so 27 cells of a 40-wide bar
        // are filled. Reversed or equal limits give an empty bar.
        double fraction = maximum > minimum ? (dbm - minimum) / (maximum - minimum) : 0.0;
        // Infinite limits can make the fraction NaN, and it then counts as empty.
        if (std::isnan(fraction))
            fraction = 0.0;
        // Clamping makes a reading beyond the limits fill the bar fully or not at all: -inf fills
        // nothing and +inf fills everything.
        fraction = std::min(1.0, std::max(0.0, fraction));
        filled = static_cast<int>(std::lround(fraction * width));
    }
    std::string bar;
    for (int i = 0; i < width; ++i)
        bar += i < filled ? (utf8 ? "\u2588" : "#") : (utf8 ? "\u2591" : ".");
    return bar;
}

std::string WatchScreenRender(const WatchState &state, int columns, bool utf8)
{
    std::string value = WatchBigValue(state.latestDbm);
    std::string ink = utf8 ? "\u2588" : "#";
    // Square-looking dots where they fit, narrow ones otherwise.
    int dotWidth = BigTextColumns(value, 2) + 5 <= columns ? 2 : 1;

    std::string screen = " " + state.instrument + "    reading " + std::to_string(state.index) + "\n\n";
    std::vector<std::string> rows = BigTextRender(value, dotWidth, ink);
    for (std::size_t row = 0; row < rows.size(); ++row)
        screen += " " + rows[row] + (row + 1 == rows.size() ? "  dBm" : "") + "\n";
    screen += "\n";

    std::string low = FormatNumber("%g", state.powerMinimum) + " dBm ";
    std::string high = " " + FormatNumber("%g", state.powerMaximum) + " dBm";
    // The bar gets the width left after the leading space, both limit labels, the two brackets and
    // two spare columns. For example, 80 columns with the labels "-60 dBm " (8 characters) and " 0
    // dBm" (6 characters) leaves 62.
    int barWidth = columns - 2 - static_cast<int>(low.size() + high.size()) - 2;
    screen += " " + low + "[" +
              WatchBar(state.latestDbm, state.powerMinimum, state.powerMaximum, barWidth, utf8) + "]" +
              high + "\n\n";

    const ReadingStatistics &s = state.statistics;
    screen += " min " + WatchFigure(s.minimumDbm()) + "   max " + WatchFigure(s.maximumDbm()) +
              "   mean " + WatchFigure(s.meanDbm()) + " dBm   failed " + std::to_string(s.failed()) + "\n\n";
    // Lines of their own that a narrow terminal cuts rather than wraps.
    auto note = [&](const std::string &text) {
        std::string line = " " + text;
        // A line that reaches the last column is cut to columns - 1 characters.
        if (columns > 1 && static_cast<int>(line.size()) >= columns)
            line = line.substr(0, static_cast<std::size_t>(columns - 1));
        screen += line + "\n";
    };
    for (const std::string &message : state.messages)
        note("plug-in: " + message);
    if (!state.sensor.empty())
        note(state.sensor);
    screen += " Ctrl-C to stop\n";
    return screen;
}

std::string WatchLine(const WatchState &state)
{
    const ReadingStatistics &s = state.statistics;
    std::string reading = FormatTextReading(state.latestDbm);
    reading.pop_back(); // its newline
    return std::to_string(state.index) + " " + reading + "  min " + WatchFigure(s.minimumDbm()) +
           "  max " + WatchFigure(s.maximumDbm()) + "  mean " + WatchFigure(s.meanDbm()) + "\n";
}

void WatchRemember(WatchState &state, const std::string &line)
{
    state.messages.push_back(line);
    // Only the last WatchMessageLines lines are kept; each push past that drops the oldest.
    if (state.messages.size() > WatchMessageLines)
        state.messages.erase(state.messages.begin());
}
