#include "plot/SvgReadings.h"

#include "plot/SvgText.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/* More dots than this would merge into a band: the line alone shows it. */
constexpr std::size_t SvgPlotMostDots = 600;

/* A column's failed share is drawn as a bar up from the time axis: this
 * high and strong for a column that failed whole, low and faint for a few
 * failures among many readings. */
constexpr double SvgPlotTallestFailed = 40.0;
constexpr double SvgPlotLeastFailed = 1.0;
constexpr double SvgPlotFaintestFailed = 0.25;

/* Whether an outage lies between two times: the line breaks there. */
bool SvgAcrossOutage(const std::vector<PlotDataOutage> &outages, double from, double to)
{
    for (const PlotDataOutage &outage : outages) {
        if (outage.from >= from && outage.to <= to)
            return true;
    }
    return false;
}

/* A faint band over each stretch of readings that were no number, from
 * the last good reading before it to the first after it: for a run drawn
 * whole, where each failure is seen apart. */
void SvgDrawDropouts(SvgCanvas &canvas, const PlotDrawn &drawn)
{
    canvas.svg += std::string("<g class=\"dropouts\" fill=\"") + SvgPlotFailedColour + "\" fill-opacity=\"0.09\">\n";
    bool inDropout = false;
    bool anyGood = false;
    double lastGood = 0.0;
    double from = 0.0;
    double lastFailed = 0.0;
    for (const PlotDataPoint &point : drawn.points) {
        double at = canvas.x(point.x);
        if (std::isfinite(point.dbm)) {
            if (inDropout)
                canvas.band("dropout", from, at);
            inDropout = false;
            anyGood = true;
            lastGood = at;
            continue;
        }
        if (!inDropout)
            from = anyGood ? lastGood : at;
        inDropout = true;
        lastFailed = at;
    }
    if (inDropout)
        canvas.band("dropout", from, lastFailed);
    canvas.svg += "</g>\n";
}

/* Failed readings on the time axis: each as a cross when the run is drawn
 * whole; else once per pixel column, a bar as high as the share of the
 * column's readings that failed, so that scattered failures stay a thin
 * trace and only a column that failed whole stands tall. */
void SvgDrawFailed(SvgCanvas &canvas, const PlotData &data, const PlotDrawn &drawn)
{
    canvas.svg += std::string("<g class=\"failed\" fill=\"none\" stroke=\"") + SvgPlotFailedColour +
            "\" stroke-width=\"2\" stroke-linecap=\"round\">\n";
    if (data.whole()) {
        for (const PlotDataPoint &point : drawn.points) {
            if (!std::isfinite(point.dbm))
                canvas.svg += "<path class=\"failed\" d=\"M" + SvgPlotCoordinate(canvas.x(point.x)) + "," +
                        SvgPlotCoordinate(canvas.bottom()) + "m-4,-4l8,8m0,-8l-8,8\"/>\n";
        }
    }
    for (const PlotDataBucket &column : drawn.columns) {
        if (column.failed == 0)
            continue;
        double share = static_cast<double>(column.failed) / static_cast<double>(column.count);
        double height = std::max(SvgPlotLeastFailed, share * SvgPlotTallestFailed);
        double strength = SvgPlotFaintestFailed + (1.0 - SvgPlotFaintestFailed) * share;
        canvas.svg += "<path class=\"failed\" d=\"M" + SvgPlotCoordinate(canvas.x(column.firstFailed.x)) + "," +
                SvgPlotCoordinate(canvas.bottom()) + "v-" + SvgPlotCoordinate(height) + "\" stroke-width=\"1\"" +
                " stroke-linecap=\"butt\" stroke-opacity=\"" + SvgPlotNumber(strength, 3) + "\" data-share=\"" +
                SvgPlotNumber(share, 4) + "\"/>\n";
    }
    canvas.svg += "</g>\n";
}

/* A long run, per pixel column: a light band from the lowest to the
 * highest reading and the mean (in linear power, as the run's) as the line
 * over it, both broken where a column has no number, at an outage and
 * between runs; readings outside --limits marked once a column, as strong
 * as their share of it. */
void SvgDrawColumns(SvgCanvas &canvas, const std::vector<PlotDataOutage> &outages, const PlotDrawn &drawn)
{
    struct Stretch {
        std::string upper;
        std::string lower; /* reversed at the end */
        std::string mean;
        std::size_t length = 0;
    };
    std::string bands;
    std::string means;
    Stretch stretch;
    std::vector<std::string> lowerParts;
    auto end = [&]() {
        if (stretch.length > 0) {
            std::string lower;
            for (auto part = lowerParts.rbegin(); part != lowerParts.rend(); ++part)
                lower += " " + *part;
            bands += "<polygon class=\"band\" points=\"" + stretch.upper + lower + "\"/>\n";
            if (stretch.length > 1)
                means += "<polyline class=\"trace\" points=\"" + stretch.mean + "\"/>\n";
            else
                means += "<circle class=\"reading\" cx=\"" + stretch.mean.substr(0, stretch.mean.find(',')) +
                         "\" cy=\"" + stretch.mean.substr(stretch.mean.find(',') + 1) + "\" r=\"1.5\" stroke=\"none\" fill=\"" +
                         SvgPlotTraceColour + "\"/>\n";
        }
        stretch = Stretch();
        lowerParts.clear();
    };
    const PlotDataBucket *previous = nullptr;
    for (std::size_t i = 0; i < drawn.columns.size(); ++i) {
        const PlotDataBucket &column = drawn.columns[i];
        if (column.finite == 0) {
            end();
            previous = nullptr;
            continue;
        }
        if (previous != nullptr &&
            (previous->highest.run != column.lowest.run || SvgAcrossOutage(outages, previous->first.x, column.first.x)))
            end();
        double at = canvas.frame.left + static_cast<double>(i) + 0.5;
        double mean = 10.0 * std::log10(column.sumMw / static_cast<double>(column.finite));
        std::string atX = SvgPlotCoordinate(std::min(canvas.right(), at));
        std::string separator = stretch.length > 0 ? " " : "";
        stretch.upper += separator + atX + "," + SvgPlotCoordinate(canvas.y(column.highest.dbm));
        lowerParts.push_back(atX + "," + SvgPlotCoordinate(canvas.y(column.lowest.dbm)));
        stretch.mean += separator + atX + "," + SvgPlotCoordinate(canvas.y(mean));
        ++stretch.length;
        previous = &column;
    }
    end();
    canvas.svg += std::string("<g class=\"bands\" fill=\"") + SvgPlotBandColour + "\" fill-opacity=\"0.55\" stroke=\"" +
            SvgPlotBandColour + "\" stroke-width=\"0.6\">\n" + bands + "</g>\n";
    canvas.svg += std::string("<g class=\"trace\" fill=\"none\" stroke=\"") + SvgPlotTraceColour +
            "\" stroke-width=\"1.5\" stroke-linejoin=\"round\">\n" + means + "</g>\n";
    canvas.svg += std::string("<g class=\"outside-limits\" fill=\"none\" stroke=\"") + SvgPlotLimitColour +
            "\" stroke-width=\"1.5\">\n";
    for (const PlotDataBucket &column : drawn.columns) {
        if (column.outside == 0)
            continue;
        double share = static_cast<double>(column.outside) / static_cast<double>(column.count);
        canvas.svg += "<circle class=\"outside-limits\" cx=\"" + SvgPlotCoordinate(canvas.x(column.firstOutside.x)) + "\" cy=\"" +
                SvgPlotCoordinate(canvas.y(column.firstOutside.dbm)) + "\" r=\"4\" stroke-opacity=\"" +
                SvgPlotNumber(SvgPlotFaintestFailed + (1.0 - SvgPlotFaintestFailed) * share, 3) + "\"/>\n";
    }
    canvas.svg += "</g>\n";
}

} // namespace

/* One band over each outage, over its real time: the time the sensor was
 * lost, or a gap in the readings much longer than the run's pace. */
void SvgDrawOutages(SvgCanvas &canvas, const std::vector<PlotDataOutage> &outages)
{
    if (outages.empty())
        return;
    canvas.svg += std::string("<g class=\"outages\" fill=\"") + SvgPlotFailedColour + "\" fill-opacity=\"0.3\">\n";
    for (const PlotDataOutage &outage : outages)
        canvas.band("outage", canvas.x(outage.from), canvas.x(outage.to));
    canvas.svg += "</g>\n";
}

/* Where each run of an appended file starts. */
void SvgDrawRunBreaks(SvgCanvas &canvas, const PlotData &data)
{
    if (data.runStarts().empty())
        return;
    canvas.svg += std::string("<g class=\"run-breaks\" stroke=\"") + SvgPlotBreakColour +
            "\" stroke-width=\"2\" stroke-dasharray=\"4 3\">\n";
    for (double start : data.runStarts())
        canvas.line("run-break", canvas.x(start), canvas.frame.top, canvas.x(start), canvas.bottom(), "");
    canvas.svg += "</g>\n";
}

void SvgDrawReadings(SvgCanvas &canvas, const PlotData &data, const std::vector<PlotDataOutage> &outages,
                     const PlotDrawn &drawn)
{
    const std::vector<PlotDataPoint> &points = drawn.points;
    if (data.statistics().valid() == 0) {
        canvas.text(canvas.frame.left + canvas.frame.width / 2, canvas.frame.top + canvas.frame.height / 2, "no reading was a number",
             "class=\"empty\" font-size=\"18\" fill=\"#888888\" text-anchor=\"middle\"");
    }
    if (data.whole())
        SvgDrawDropouts(canvas, drawn);
    // The line, broken at every reading that is no number and between runs.
    canvas.svg += std::string("<g class=\"trace\" fill=\"none\" stroke=\"") + SvgPlotTraceColour +
            "\" stroke-width=\"1.5\" stroke-linejoin=\"round\">\n";
    std::vector<const PlotDataPoint *> dots;
    std::string stretch;
    std::size_t stretchLength = 0;
    const PlotDataPoint *previous = nullptr;
    auto endStretch = [&]() {
        if (stretchLength > 1)
            canvas.svg += "<polyline class=\"trace\" points=\"" + stretch + "\"/>\n";
        else if (stretchLength == 1 && points.size() > SvgPlotMostDots)
            dots.push_back(previous); // alone between failures: a dot, or it would not show
        stretch.clear();
        stretchLength = 0;
    };
    if (!data.whole()) {
        canvas.svg += "</g>\n";
        SvgDrawColumns(canvas, outages, drawn);
        SvgDrawFailed(canvas, data, drawn);
        return;
    }
    for (const PlotDataPoint &point : points) {
        if (!std::isfinite(point.dbm) ||
            (previous != nullptr && (point.run != previous->run || SvgAcrossOutage(outages, previous->x, point.x))))
            endStretch();
        if (!std::isfinite(point.dbm))
            continue;
        if (stretchLength > 0)
            stretch += ' ';
        stretch += SvgPlotCoordinate(canvas.x(point.x)) + "," + SvgPlotCoordinate(canvas.y(point.dbm));
        ++stretchLength;
        previous = &point;
        if (points.size() <= SvgPlotMostDots)
            dots.push_back(&point);
    }
    endStretch();
    canvas.svg += "</g>\n";

    canvas.svg += std::string("<g class=\"readings\" fill=\"") + SvgPlotTraceColour + "\">\n";
    double radius = points.size() <= 150 ? 2.6 : 1.8;
    for (const PlotDataPoint *dot : dots) {
        canvas.svg += "<circle class=\"reading\" cx=\"" + SvgPlotCoordinate(canvas.x(dot->x)) + "\" cy=\"" +
                SvgPlotCoordinate(canvas.y(dot->dbm)) + "\" r=\"" + SvgPlotNumber(radius, 1) + "\"/>\n";
    }
    canvas.svg += "</g>\n";

    canvas.svg += std::string("<g class=\"outside\" fill=\"") + SvgPlotOutsideColour +
            "\" stroke=\"#7a4300\" stroke-width=\"0.8\">\n";
    for (const PlotDataPoint &point : points) {
        if (data.outsideRange(point.dbm))
            canvas.svg += "<path class=\"outside\" d=\"M" + SvgPlotCoordinate(canvas.x(point.x)) + "," +
                    SvgPlotCoordinate(canvas.y(point.dbm)) + "m0,-5l5,5l-5,5l-5,-5z\"/>\n";
    }
    canvas.svg += "</g>\n";
    canvas.svg += std::string("<g class=\"outside-limits\" fill=\"none\" stroke=\"") + SvgPlotLimitColour +
            "\" stroke-width=\"1.5\">\n";
    for (const PlotDataPoint &point : points) {
        if (point.outsideLimits)
            canvas.svg += "<circle class=\"outside-limits\" cx=\"" + SvgPlotCoordinate(canvas.x(point.x)) + "\" cy=\"" +
                    SvgPlotCoordinate(canvas.y(point.dbm)) + "\" r=\"5\"/>\n";
    }
    canvas.svg += "</g>\n";
    SvgDrawFailed(canvas, data, drawn);
}
