/*
 * Builds the whole SVG chart as one string. The constructor fixes the frame, the statistics and
 * the outages from PlotData. render() then resets canvas_.svg and appends each layer in turn:
 * heading, grid and axes, outages, run breaks, --limits bands, levels, readings and legend. Later
 * layers paint over earlier ones, so the readings lie above the bands and the lines. Every part
 * draws through the shared canvas_ and its frame.
 */
#include "plot/SvgDocument.h"

#include "plot/SvgReadings.h"
#include "formats/UtcTime.h"
#include "plot/ClockAxis.h"
#include "plot/SvgText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

/* The digits after the point that ticks of step need. */
int SvgPlotDecimals(double step)
{
    // The 1e-9 keeps a step of 0.1, whose log10 is -1, from dropping a digit through rounding. So
    // 0.1 needs 1 decimal, 0.5 needs 1 (floor of -0.301 is -1), and 20 needs 0.
    return std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
}

/* A labelled horizontal line across the plot area (mean, extremes, limits). */
struct SvgPlotLevel {
    const char *kind;
    std::string label;
    double dbm;
    const char *colour;
    // An empty dash pattern means the level gets a label but no line.
    const char *dashes;
    // Set by drawLevels once the labels are spread apart.
    double labelY = 0.0;
};

} // namespace

// For a whole run, each point's own flag decides; otherwise each column's count of readings
// outside the limits does.
SvgDocument::SvgDocument(const PlotData &data)
    : data_(data), canvas_(SvgPlotFrame(data)), statistics_(data.statistics()), outages_(data.outages())
{
    for (const PlotDataPoint &point : data.points())
        anyOutsideLimits_ = anyOutsideLimits_ || (data.whole() && point.outsideLimits);
    for (const PlotDataBucket &bucket : data.buckets())
        anyOutsideLimits_ = anyOutsideLimits_ || (!data.whole() && bucket.outside > 0);
}

/* "offset +30 dB"; for appended runs of other offsets each in turn
 * ("offsets +30, +20 dB"); empty when no run has one other than 0. */
std::string SvgDocument::offsets(const std::string &separator) const
{
    // Only changes between consecutive runs add an entry: offsets 30, 30, 20 give two, and 30, 20,
    // 30 give three. When every offset is 0, the result is empty. At most four are shown, then
    // "...".
    std::vector<double> distinct;
    bool any = std::isfinite(data_.offsetDb) && data_.offsetDb != 0.0;
    for (const PlotDataRun &run : data_.runList()) {
        if (!std::isfinite(run.offsetDb))
            continue;
        any = any || run.offsetDb != 0.0;
        if (distinct.empty() || distinct.back() != run.offsetDb)
            distinct.push_back(run.offsetDb);
    }
    // When no run has a finite offset, the file-wide offset stands in.
    if (distinct.empty() && std::isfinite(data_.offsetDb))
        distinct.push_back(data_.offsetDb);
    if (!any)
        return std::string();
    std::string text = separator + (distinct.size() > 1 ? "offsets " : "offset ");
    for (std::size_t i = 0; i < distinct.size() && i < 4; ++i)
        text += (i > 0 ? ", " : "") + std::string(distinct[i] > 0.0 ? "+" : "") + SvgPlotShort(distinct[i]);
    return text + (distinct.size() > 4 ? ", ..." : "") + " dB";
}

/* Each run's --limits as a light band over its own time, its bounds as
 * lines; the first run's bounds, and others that differ, labelled. */
void SvgDocument::drawLimits()
{
    // Runs without --limits draw nothing. Each band spans from its run's start to the next run's
    // start, and the first band always begins at the left edge.
    if (!data_.anyLimits())
        return;
    canvas_.svg += std::string("<g class=\"limits\" fill=\"") + SvgPlotPassColour + "\" fill-opacity=\"0.08\" stroke=\"" +
            SvgPlotLimitColour + "\" stroke-width=\"1.2\" stroke-dasharray=\"9 3 2 3\">\n";
    const std::vector<PlotDataRun> &runs = data_.runList();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const PlotDataRun &run = runs[i];
        if (!run.limits.given)
            continue;
        // A run's band reaches to the next one's start, the last to the edge.
        double from = runs.size() == 1 ? canvas_.frame.left : canvas_.x(run.from);
        double to = i + 1 < runs.size() ? canvas_.x(runs[i + 1].from) : canvas_.right();
        if (i == 0)
            from = canvas_.frame.left;
        // y grows downward, so high lies above low. The max(0, …) keeps the height from going
        // negative when the bounds are reversed.
        double top = canvas_.y(run.limits.high);
        double low = canvas_.y(run.limits.low);
        canvas_.svg += "<rect class=\"limits\" x=\"" + SvgPlotCoordinate(from) + "\" y=\"" + SvgPlotCoordinate(top) +
                "\" width=\"" + SvgPlotCoordinate(std::max(0.0, to - from)) + "\" height=\"" +
                SvgPlotCoordinate(std::max(0.0, low - top)) + "\" stroke=\"none\"/>\n";
        canvas_.line("limit", from, top, to, top, "");
        canvas_.line("limit", from, low, to, low, "");
    }
    canvas_.svg += "</g>\n";
}

std::string SvgDocument::render()
{
    // Computed before anything is drawn, from the same frame the axes use.
    PlotDrawn drawn = SvgPlotDrawn(data_, canvas_.frame);
    // A size as well as a viewBox: image converters take the size.
    std::string width = SvgPlotNumber(SvgPlotWidth, 0);
    std::string height = SvgPlotNumber(SvgPlotHeight, 0);
    canvas_.svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height +
           "\" font-family=\"DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif\">\n";
    canvas_.svg += "<title>" + SvgPlotText(heading()) + "</title>\n";
    canvas_.svg += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"#ffffff\"/>\n";
    drawHeading();
    drawAxes();
    SvgDrawOutages(canvas_, outages_);
    SvgDrawRunBreaks(canvas_, data_);
    drawLimits();
    drawLevels();
    // Drawn after the limits and the levels so that the readings lie on top of them; the legend
    // follows last.
    SvgDrawReadings(canvas_, data_, outages_, drawn);
    drawLegend();
    canvas_.svg += "</svg>\n";
    return canvas_.svg;
}

/* "time (UTC)" on the clock; "time (s)" since the start for a short run,
 * or from the first run's start for several. */
std::string SvgDocument::timeAxisTitle() const
{
    // Three cases: clock-time ticks, plain seconds, or seconds counted from the first run's
    // wall-clock start.
    if (canvas_.frame.clock())
        return data_.runs() > 1 ? "time (UTC), runs on the wall clock" : "time (UTC)";
    if (!data_.wallClock())
        return "time (s)";
    // The system clock counts nanoseconds in 64 bits: about 292 years
    // either side of 1970. A date beyond has no time point.
    if (!(std::fabs(data_.firstStart()) < 9.0e9))
        return "time (s), runs on the wall clock";
    auto start = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(data_.firstStart())));
    return "time (s) from " + SvgPlotText(FormatUtc(start)) + ", runs on the wall clock";
}

/* The instrument, "simulated" when it was, the start and the length. */
std::string SvgDocument::heading() const
{
    std::string title = data_.instrument.empty() ? "power meter run" : data_.instrument;
    if (data_.simulated)
        title += " (simulated)";
    const std::string dash = " \xe2\x80\x94 ";
    // The start moves back by any negative earliest time, and the length runs to the latest time.
    // For example, earliest -2 and latest 10 give a start 2 s before firstStart and a length of 12
    // s.
    if (std::isfinite(data_.firstStart()) && data_.anyTime())
        return title + dash + ClockAxisDateTime(data_.firstStart() + std::min(0.0, data_.earliest())) + " UTC, " +
               ClockAxisLength(data_.latest() - std::min(0.0, data_.earliest()));
    return data_.date.empty() ? title : title + dash + data_.date;
}

/* "PASS on the mean", "FAIL on every reading"; empty without --limits. */
std::string SvgDocument::verdict() const
{
    if (!data_.anyLimits())
        return std::string();
    bool every = false;
    bool mean = false;
    for (const PlotDataRun &run : data_.runList()) {
        every = every || (run.limits.given && run.limits.rule == LimitRule::Every);
        mean = mean || (run.limits.given && run.limits.rule == LimitRule::Mean);
    }
    // Runs that mix the two rules get no "on …" suffix.
    std::string on = every && mean ? "" : every ? " on every reading" : " on the mean";
    return std::string(data_.passes() ? "PASS" : "FAIL") + on;
}

void SvgDocument::drawHeading()
{
    std::string judged = verdict();
    // The title gets 64 instead of 80 when a verdict shares its line.
    canvas_.text(24, 32, SvgPlotText(heading(), judged.empty() ? 80 : 64),
         "class=\"title\" font-size=\"17\" font-weight=\"bold\" fill=\"#222222\"");
    if (!judged.empty())
        canvas_.text(SvgPlotWidth - 24, 32, SvgPlotText(judged),
             std::string("class=\"verdict\" font-size=\"17\" font-weight=\"bold\" text-anchor=\"end\" fill=\"") +
                 (data_.passes() ? SvgPlotPassColour : SvgPlotFailedColour) + "\"");
    const std::string separator = "  \xc2\xb7  ";
    std::string figures = SvgPlotCount(statistics_.count(), "reading") + separator +
                          std::to_string(statistics_.failed()) + " failed";
    if (statistics_.outOfRange() > 0)
        figures += separator + std::to_string(statistics_.outOfRange()) + " infinite";
    if (statistics_.outsideLimits() > 0)
        figures += separator + std::to_string(statistics_.outsideLimits()) + " outside limits";
    if (data_.runs() > 1)
        figures += separator + std::to_string(data_.runs()) + " runs";
    figures += offsets(separator);
    auto dbm = [](double value) { return std::isfinite(value) ? SvgPlotDbm(value) + " dBm" : "n/a"; };
    double spread = statistics_.standardDeviationDb();
    figures += separator + "mean " + dbm(statistics_.meanDbm()) + separator + "min " +
               dbm(statistics_.minimumDbm()) + separator + "max " + dbm(statistics_.maximumDbm()) + separator +
               "std dev " + (std::isfinite(spread) ? SvgPlotDbm(spread) + " dB" : "n/a");
    // A long line gets a smaller font rather than running off the edge.
    double room = SvgPlotWidth - 2 * 24;
    // room is 912. For example, 120 characters × 0.55 gives 66, so 912/66 ≈ 13.8, capped at 13.
    // With 200 characters the result is about 8.3, which is raised to 9.
    double characters = static_cast<double>(SvgPlotCharacters(figures));
    double fontSize = std::max(9.0, std::min(13.0, room / (characters * SvgPlotCharacterWidth)));
    canvas_.text(24, 56, SvgPlotText(figures, figures.size()),
         "class=\"statistics\" font-size=\"" + SvgPlotNumber(fontSize, 1) + "\" fill=\"#444444\"");
}

void SvgDocument::drawAxes()
{
    int timeDecimals = SvgPlotDecimals(canvas_.frame.timeStep);
    int powerDecimals = SvgPlotDecimals(canvas_.frame.powerStep);
    // For example, 0 to 60 s in steps of 10 gives 6: grid lines at 10 to 50, since the edges
    // belong to the plot area's border, and labels at 0 to 60.
    long timeTicks = std::lround((canvas_.frame.timeTo - canvas_.frame.timeFrom) / canvas_.frame.timeStep);
    long powerTicks = std::lround((canvas_.frame.powerTo - canvas_.frame.powerFrom) / canvas_.frame.powerStep);
    std::vector<ClockTick> clockTicks;
    if (canvas_.frame.clock()) {
        clockTicks = ClockAxisTicks(canvas_.frame.clockStart, canvas_.frame.timeFrom, canvas_.frame.timeTo, canvas_.frame.timeStep);
        // On a clock axis, ClockAxisTicks places both the grid and the labels, so the numeric
        // ticks are turned off.
        timeTicks = 0;
    }
    canvas_.svg += "<g class=\"grid\" stroke=\"#e2e2e2\" stroke-width=\"1\">\n";
    for (long i = 1; i < timeTicks; ++i) {
        double at = SvgPlotX(canvas_.frame, canvas_.frame.timeFrom + static_cast<double>(i) * canvas_.frame.timeStep);
        canvas_.line("grid", at, canvas_.frame.top, at, canvas_.bottom(), "");
    }
    for (const ClockTick &tick : clockTicks)
        canvas_.line("grid", SvgPlotX(canvas_.frame, tick.seconds), canvas_.frame.top, SvgPlotX(canvas_.frame, tick.seconds), canvas_.bottom(), "");
    for (long i = 1; i < powerTicks; ++i) {
        double at = SvgPlotY(canvas_.frame, canvas_.frame.powerFrom + static_cast<double>(i) * canvas_.frame.powerStep);
        canvas_.line("grid", canvas_.frame.left, at, canvas_.right(), at, "");
    }
    canvas_.svg += "</g>\n";
    // The data-* attributes give the frame's ranges with six decimals, so the chart's scale can be
    // read back from the SVG.
    canvas_.svg += "<rect class=\"plot-area\" x=\"" + SvgPlotCoordinate(canvas_.frame.left) + "\" y=\"" +
            SvgPlotCoordinate(canvas_.frame.top) + "\" width=\"" + SvgPlotCoordinate(canvas_.frame.width) + "\" height=\"" +
            SvgPlotCoordinate(canvas_.frame.height) + "\" fill=\"none\" stroke=\"#555555\" stroke-width=\"1\"" +
            " data-time-from=\"" + SvgPlotNumber(canvas_.frame.timeFrom, 6) + "\" data-time-to=\"" +
            SvgPlotNumber(canvas_.frame.timeTo, 6) + "\" data-power-from=\"" + SvgPlotNumber(canvas_.frame.powerFrom, 6) +
            "\" data-power-to=\"" + SvgPlotNumber(canvas_.frame.powerTo, 6) + "\"/>\n";
    canvas_.svg += "<g class=\"ticks\" font-size=\"12\" fill=\"#333333\">\n";
    for (long i = 0; !canvas_.frame.clock() && i <= timeTicks; ++i) {
        double seconds = canvas_.frame.timeFrom + static_cast<double>(i) * canvas_.frame.timeStep;
        canvas_.text(SvgPlotX(canvas_.frame, seconds), canvas_.bottom() + 18, SvgPlotNumber(seconds, timeDecimals),
             "text-anchor=\"middle\"");
    }
    for (const ClockTick &tick : clockTicks) {
        double at = SvgPlotX(canvas_.frame, tick.seconds);
        canvas_.text(at, canvas_.bottom() + 18, tick.label, "text-anchor=\"middle\"");
        if (!tick.date.empty())
            canvas_.text(at, canvas_.bottom() + 31, tick.date, "class=\"date\" text-anchor=\"middle\" font-size=\"10\"");
    }
    for (long i = 0; i <= powerTicks; ++i) {
        double dbm = canvas_.frame.powerFrom + static_cast<double>(i) * canvas_.frame.powerStep;
        canvas_.text(canvas_.frame.left - 8, SvgPlotY(canvas_.frame, dbm) + 4, SvgPlotNumber(dbm, powerDecimals),
             "text-anchor=\"end\"");
    }
    canvas_.svg += "</g>\n";
    canvas_.text(canvas_.frame.left + canvas_.frame.width / 2, canvas_.bottom() + 46, timeAxisTitle(),
         "class=\"axis\" font-size=\"14\" fill=\"#222222\" text-anchor=\"middle\"");
    double middle = canvas_.frame.top + canvas_.frame.height / 2;
    // Rotated about its own anchor point, so the title runs upward, centred on the plot area's
    // height.
    canvas_.text(24, middle, "power (dBm)",
         "class=\"axis\" font-size=\"14\" fill=\"#222222\" text-anchor=\"middle\" transform=\"rotate(-90 24 " +
             SvgPlotCoordinate(middle) + ")\"");
}

/* The mean, the extremes and the plug-in's limits that fall in range,
 * labelled on the right; labels closer than a line apart are spread. */
void SvgDocument::drawLevels()
{
    std::vector<SvgPlotLevel> levels;
    if (statistics_.valid() > 0) {
        levels.push_back({"maximum", "max " + SvgPlotDbm(statistics_.maximumDbm()), statistics_.maximumDbm(),
                          SvgPlotExtremeColour, "2 3"});
        levels.push_back({"mean", "mean " + SvgPlotDbm(statistics_.meanDbm()), statistics_.meanDbm(),
                          SvgPlotMeanColour, "7 4"});
        levels.push_back({"minimum", "min " + SvgPlotDbm(statistics_.minimumDbm()), statistics_.minimumDbm(),
                          SvgPlotExtremeColour, "2 3"});
    }
    auto limit = [&](const char *kind, const char *name, double dbm) {
        // The plug-in's limits are labelled only when they fall within the power range shown.
        if (dbm >= canvas_.frame.powerFrom && dbm <= canvas_.frame.powerTo)
            levels.push_back({kind, std::string(name) + " " + SvgPlotShort(dbm), dbm, SvgPlotLimitColour, "9 3 2 3"});
    };
    limit("limit", "plug-in max", data_.powerMaximum);
    limit("limit", "plug-in min", data_.powerMinimum);
    std::vector<double> labelled;
    for (const PlotDataRun &run : data_.runList()) {
        if (!run.limits.given)
            continue;
        for (double bound : {run.limits.high, run.limits.low}) {
            // At most four distinct --limits bounds are labelled. Their lines are left to
            // drawLimits, which draws them run by run.
            if (std::find(labelled.begin(), labelled.end(), bound) != labelled.end() || labelled.size() >= 4)
                continue;
            labelled.push_back(bound);
            levels.push_back({"limit-label", (bound == run.limits.high ? "high " : "low ") + SvgPlotShort(bound), bound,
                              SvgPlotLimitColour, ""});
        }
    }
    if (levels.empty())
        return;
    // Sorted from highest power to lowest, that is, top to bottom; equal levels keep their order
    // of insertion.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const SvgPlotLevel &a, const SvgPlotLevel &b) { return a.dbm > b.dbm; });
    const double gap = 15.0;
    double previous = -1e9;
    for (SvgPlotLevel &level : levels) {
        // The downward pass keeps each label at least 15 units below the one above it. For
        // example, levels at y 200 and 203 get labels at 204 and 219.
        level.labelY = std::max(canvas_.y(level.dbm) + 4, previous + gap);
        previous = level.labelY;
    }
    double lowest = canvas_.bottom() + 4;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        // The upward pass keeps labels from passing bottom + 4 while keeping the 15-unit gap,
        // pushing crowded labels back up.
        level->labelY = std::min(level->labelY, lowest);
        lowest = level->labelY - gap;
    }
    canvas_.svg += "<g class=\"levels\" stroke-width=\"1.2\" font-size=\"12\">\n";
    for (const SvgPlotLevel &level : levels) {
        double at = canvas_.y(level.dbm);
        if (*level.dashes != '\0') // the limits' lines are drawn run by run
            canvas_.line(level.kind, canvas_.frame.left, at, canvas_.right(), at,
                 std::string("stroke=\"") + level.colour + "\" stroke-dasharray=\"" + level.dashes + "\"");
        canvas_.text(canvas_.right() + 8, level.labelY, SvgPlotText(level.label),
             std::string("fill=\"") + level.colour + "\" stroke=\"none\"");
    }
    canvas_.svg += "</g>\n";
}

/* What each mark means, only for marks the chart has; and when readings
 * were left out, how many were drawn. */
void SvgDocument::drawLegend()
{
    // Every legend entry sits on one row at y 522.
    const double at = 522.0;
    const double fontSize = 12.0;
    double left = canvas_.frame.left;
    canvas_.svg += "<g class=\"legend\" font-size=\"12\" fill=\"#333333\">\n";
    auto label = [&](const std::string &words) {
        canvas_.text(left + 22, at + 4, words, "");
        // Advances by a rough text width: "reading" (7 bytes) moves left by 22 + 7·12·0.55 + 18 =
        // 86.2.
        left += 22 + static_cast<double>(words.size()) * fontSize * SvgPlotCharacterWidth + 18;
    };
    canvas_.svg += "<line x1=\"" + SvgPlotCoordinate(left) + "\" y1=\"" + SvgPlotCoordinate(at) + "\" x2=\"" +
            SvgPlotCoordinate(left + 16) + "\" y2=\"" + SvgPlotCoordinate(at) + "\" stroke=\"" + SvgPlotTraceColour +
            "\" stroke-width=\"1.5\"/>\n";
    if (data_.whole())
        canvas_.svg += "<circle cx=\"" + SvgPlotCoordinate(left + 8) + "\" cy=\"" + SvgPlotCoordinate(at) +
                "\" r=\"2.6\" fill=\"" + SvgPlotTraceColour + "\"/>\n";
    label(data_.whole() ? "reading" : "mean per column");
    if (!data_.whole()) {
        canvas_.svg += "<rect x=\"" + SvgPlotCoordinate(left) + "\" y=\"" + SvgPlotCoordinate(at - 5) +
                "\" width=\"16\" height=\"10\" fill=\"" + SvgPlotBandColour + "\" fill-opacity=\"0.55\"/>\n";
        label("min to max");
    }
    if (statistics_.valid() > 0) {
        canvas_.svg += "<line x1=\"" + SvgPlotCoordinate(left) + "\" y1=\"" + SvgPlotCoordinate(at) + "\" x2=\"" +
                SvgPlotCoordinate(left + 16) + "\" y2=\"" + SvgPlotCoordinate(at) + "\" stroke=\"" +
                SvgPlotMeanColour + "\" stroke-width=\"1.2\" stroke-dasharray=\"7 4\"/>\n";
        label(data_.whole() ? "mean, averaged in linear power" : "mean of the run");
    }
    if (statistics_.failed() + statistics_.outOfRange() > 0) {
        if (data_.whole())
            canvas_.svg += "<path d=\"M" + SvgPlotCoordinate(left + 8) + "," + SvgPlotCoordinate(at) +
                    "m-4,-4l8,8m0,-8l-8,8\" fill=\"none\" stroke=\"" + SvgPlotFailedColour +
                    "\" stroke-width=\"2\" stroke-linecap=\"round\"/>\n";
        else
            canvas_.svg += "<path d=\"M" + SvgPlotCoordinate(left + 8) + "," + SvgPlotCoordinate(at + 7) +
                    "v-14\" fill=\"none\" stroke=\"" + SvgPlotFailedColour + "\" stroke-width=\"2\"/>\n";
        label(data_.whole() ? "failed or infinite (no number)" : "no number (by share)");
    }
    if (!data_.outages().empty()) {
        canvas_.svg += "<rect x=\"" + SvgPlotCoordinate(left + 2) + "\" y=\"" + SvgPlotCoordinate(at - 6) +
                "\" width=\"12\" height=\"12\" fill=\"" + SvgPlotFailedColour + "\" fill-opacity=\"0.3\"/>\n";
        label("outage: no readings");
    }
    if (data_.runs() > 1) {
        canvas_.svg += "<line x1=\"" + SvgPlotCoordinate(left + 8) + "\" y1=\"" + SvgPlotCoordinate(at - 7) + "\" x2=\"" +
                SvgPlotCoordinate(left + 8) + "\" y2=\"" + SvgPlotCoordinate(at + 7) + "\" stroke=\"" +
                SvgPlotBreakColour + "\" stroke-width=\"2\" stroke-dasharray=\"4 3\"/>\n";
        label("a new run");
    }
    if (statistics_.outsideLimits() > 0) {
        canvas_.svg += "<path d=\"M" + SvgPlotCoordinate(left + 8) + "," + SvgPlotCoordinate(at) +
                "m0,-5l5,5l-5,5l-5,-5z\" fill=\"" + SvgPlotOutsideColour +
                "\" stroke=\"#7a4300\" stroke-width=\"0.8\"/>\n";
        label("beyond the plug-in's range");
    }
    if (data_.anyLimits()) {
        canvas_.svg += "<rect x=\"" + SvgPlotCoordinate(left) + "\" y=\"" + SvgPlotCoordinate(at - 5) +
                "\" width=\"16\" height=\"10\" fill=\"" + SvgPlotPassColour + "\" fill-opacity=\"0.12\" stroke=\"" +
                SvgPlotLimitColour + "\" stroke-dasharray=\"4 2\"/>\n";
        label("--limits");
    }
    if (anyOutsideLimits_) {
        canvas_.svg += "<circle cx=\"" + SvgPlotCoordinate(left + 8) + "\" cy=\"" + SvgPlotCoordinate(at) +
                "\" r=\"5\" fill=\"none\" stroke=\"" + SvgPlotLimitColour + "\" stroke-width=\"1.5\"/>\n";
        label("outside --limits");
    }
    canvas_.svg += "</g>\n";
    if (!data_.whole()) {
        canvas_.text(SvgPlotWidth - 24, canvas_.bottom() + 46,
             SvgPlotCount(data_.count(), "reading") + " in " + std::to_string(static_cast<long>(canvas_.frame.width)) +
                 " pixel columns, means in linear power",
             "class=\"reduced\" fill=\"#777777\" text-anchor=\"end\" font-size=\"11\"");
    }
}
