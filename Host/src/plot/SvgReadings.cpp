#include "plot/SvgDocument.h"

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

} // namespace

/* One band over each outage, over its real time: the time the sensor was
 * lost, or a gap in the readings much longer than the run's pace. */
void SvgDocument::drawOutages()
{
    if (outages_.empty())
        return;
    svg_ += std::string("<g class=\"outages\" fill=\"") + SvgPlotFailedColour + "\" fill-opacity=\"0.3\">\n";
    for (const PlotDataOutage &outage : outages_)
        band("outage", x(outage.from), x(outage.to));
    svg_ += "</g>\n";
}

/* Whether an outage lies between two times: the line breaks there. */
bool SvgDocument::acrossOutage(double from, double to) const
{
    for (const PlotDataOutage &outage : outages_) {
        if (outage.from >= from && outage.to <= to)
            return true;
    }
    return false;
}

/* Where each run of an appended file starts. */
void SvgDocument::drawRunBreaks()
{
    if (data_.runStarts().empty())
        return;
    svg_ += std::string("<g class=\"run-breaks\" stroke=\"") + SvgPlotBreakColour +
            "\" stroke-width=\"2\" stroke-dasharray=\"4 3\">\n";
    for (double start : data_.runStarts())
        line("run-break", x(start), frame_.top, x(start), bottom(), "");
    svg_ += "</g>\n";
}

/* A faint band over each stretch of readings that were no number, from
 * the last good reading before it to the first after it: for a run drawn
 * whole, where each failure is seen apart. */
void SvgDocument::drawDropouts(const PlotDrawn &drawn)
{
    svg_ += std::string("<g class=\"dropouts\" fill=\"") + SvgPlotFailedColour + "\" fill-opacity=\"0.09\">\n";
    bool inDropout = false;
    bool anyGood = false;
    double lastGood = 0.0;
    double from = 0.0;
    double lastFailed = 0.0;
    for (const PlotDataPoint &point : drawn.points) {
        double at = x(point.x);
        if (std::isfinite(point.dbm)) {
            if (inDropout)
                band("dropout", from, at);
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
        band("dropout", from, lastFailed);
    svg_ += "</g>\n";
}

void SvgDocument::drawReadings(const PlotDrawn &drawn)
{
    const std::vector<PlotDataPoint> &points = drawn.points;
    if (statistics_.valid() == 0) {
        text(frame_.left + frame_.width / 2, frame_.top + frame_.height / 2, "no reading was a number",
             "class=\"empty\" font-size=\"18\" fill=\"#888888\" text-anchor=\"middle\"");
    }
    if (data_.whole())
        drawDropouts(drawn);
    // The line, broken at every reading that is no number and between runs.
    svg_ += std::string("<g class=\"trace\" fill=\"none\" stroke=\"") + SvgPlotTraceColour +
            "\" stroke-width=\"1.5\" stroke-linejoin=\"round\">\n";
    std::vector<const PlotDataPoint *> dots;
    std::string stretch;
    std::size_t stretchLength = 0;
    const PlotDataPoint *previous = nullptr;
    auto endStretch = [&]() {
        if (stretchLength > 1)
            svg_ += "<polyline class=\"trace\" points=\"" + stretch + "\"/>\n";
        else if (stretchLength == 1 && points.size() > SvgPlotMostDots)
            dots.push_back(previous); // alone between failures: a dot, or it would not show
        stretch.clear();
        stretchLength = 0;
    };
    if (!data_.whole()) {
        svg_ += "</g>\n";
        drawColumns(drawn);
        drawFailed(drawn);
        return;
    }
    for (const PlotDataPoint &point : points) {
        if (!std::isfinite(point.dbm) ||
            (previous != nullptr && (point.run != previous->run || acrossOutage(previous->x, point.x))))
            endStretch();
        if (!std::isfinite(point.dbm))
            continue;
        if (stretchLength > 0)
            stretch += ' ';
        stretch += SvgPlotCoordinate(x(point.x)) + "," + SvgPlotCoordinate(y(point.dbm));
        ++stretchLength;
        previous = &point;
        if (points.size() <= SvgPlotMostDots)
            dots.push_back(&point);
    }
    endStretch();
    svg_ += "</g>\n";

    svg_ += std::string("<g class=\"readings\" fill=\"") + SvgPlotTraceColour + "\">\n";
    double radius = points.size() <= 150 ? 2.6 : 1.8;
    for (const PlotDataPoint *dot : dots) {
        svg_ += "<circle class=\"reading\" cx=\"" + SvgPlotCoordinate(x(dot->x)) + "\" cy=\"" +
                SvgPlotCoordinate(y(dot->dbm)) + "\" r=\"" + SvgPlotNumber(radius, 1) + "\"/>\n";
    }
    svg_ += "</g>\n";

    svg_ += std::string("<g class=\"outside\" fill=\"") + SvgPlotOutsideColour +
            "\" stroke=\"#7a4300\" stroke-width=\"0.8\">\n";
    for (const PlotDataPoint &point : points) {
        if (outside(point.dbm))
            svg_ += "<path class=\"outside\" d=\"M" + SvgPlotCoordinate(x(point.x)) + "," +
                    SvgPlotCoordinate(y(point.dbm)) + "m0,-5l5,5l-5,5l-5,-5z\"/>\n";
    }
    svg_ += "</g>\n";
    svg_ += std::string("<g class=\"outside-limits\" fill=\"none\" stroke=\"") + SvgPlotLimitColour +
            "\" stroke-width=\"1.5\">\n";
    for (const PlotDataPoint &point : points) {
        if (point.outsideLimits)
            svg_ += "<circle class=\"outside-limits\" cx=\"" + SvgPlotCoordinate(x(point.x)) + "\" cy=\"" +
                    SvgPlotCoordinate(y(point.dbm)) + "\" r=\"5\"/>\n";
    }
    svg_ += "</g>\n";
    drawFailed(drawn);
}

/* Failed readings on the time axis: each as a cross when the run is drawn
 * whole; else once per pixel column, a bar as high as the share of the
 * column's readings that failed, so that scattered failures stay a thin
 * trace and only a column that failed whole stands tall. */
void SvgDocument::drawFailed(const PlotDrawn &drawn)
{
    svg_ += std::string("<g class=\"failed\" fill=\"none\" stroke=\"") + SvgPlotFailedColour +
            "\" stroke-width=\"2\" stroke-linecap=\"round\">\n";
    if (data_.whole()) {
        for (const PlotDataPoint &point : drawn.points) {
            if (!std::isfinite(point.dbm))
                svg_ += "<path class=\"failed\" d=\"M" + SvgPlotCoordinate(x(point.x)) + "," +
                        SvgPlotCoordinate(bottom()) + "m-4,-4l8,8m0,-8l-8,8\"/>\n";
        }
    }
    for (const PlotDataBucket &column : drawn.columns) {
        if (column.failed == 0)
            continue;
        double share = static_cast<double>(column.failed) / static_cast<double>(column.count);
        double height = std::max(SvgPlotLeastFailed, share * SvgPlotTallestFailed);
        double strength = SvgPlotFaintestFailed + (1.0 - SvgPlotFaintestFailed) * share;
        svg_ += "<path class=\"failed\" d=\"M" + SvgPlotCoordinate(x(column.firstFailed.x)) + "," +
                SvgPlotCoordinate(bottom()) + "v-" + SvgPlotCoordinate(height) + "\" stroke-width=\"1\"" +
                " stroke-linecap=\"butt\" stroke-opacity=\"" + SvgPlotNumber(strength, 3) + "\" data-share=\"" +
                SvgPlotNumber(share, 4) + "\"/>\n";
    }
    svg_ += "</g>\n";
}

/* A long run, per pixel column: a light band from the lowest to the
 * highest reading and the mean (in linear power, as the run's) as the line
 * over it, both broken where a column has no number, at an outage and
 * between runs; readings outside --limits marked once a column, as strong
 * as their share of it. */
void SvgDocument::drawColumns(const PlotDrawn &drawn)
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
            (previous->highest.run != column.lowest.run || acrossOutage(previous->first.x, column.first.x)))
            end();
        double at = frame_.left + static_cast<double>(i) + 0.5;
        double mean = 10.0 * std::log10(column.sumMw / static_cast<double>(column.finite));
        std::string atX = SvgPlotCoordinate(std::min(right(), at));
        std::string separator = stretch.length > 0 ? " " : "";
        stretch.upper += separator + atX + "," + SvgPlotCoordinate(y(column.highest.dbm));
        lowerParts.push_back(atX + "," + SvgPlotCoordinate(y(column.lowest.dbm)));
        stretch.mean += separator + atX + "," + SvgPlotCoordinate(y(mean));
        ++stretch.length;
        previous = &column;
    }
    end();
    svg_ += std::string("<g class=\"bands\" fill=\"") + SvgPlotBandColour + "\" fill-opacity=\"0.55\" stroke=\"" +
            SvgPlotBandColour + "\" stroke-width=\"0.6\">\n" + bands + "</g>\n";
    svg_ += std::string("<g class=\"trace\" fill=\"none\" stroke=\"") + SvgPlotTraceColour +
            "\" stroke-width=\"1.5\" stroke-linejoin=\"round\">\n" + means + "</g>\n";
    svg_ += std::string("<g class=\"outside-limits\" fill=\"none\" stroke=\"") + SvgPlotLimitColour +
            "\" stroke-width=\"1.5\">\n";
    for (const PlotDataBucket &column : drawn.columns) {
        if (column.outside == 0)
            continue;
        double share = static_cast<double>(column.outside) / static_cast<double>(column.count);
        svg_ += "<circle class=\"outside-limits\" cx=\"" + SvgPlotCoordinate(x(column.firstOutside.x)) + "\" cy=\"" +
                SvgPlotCoordinate(y(column.firstOutside.dbm)) + "\" r=\"4\" stroke-opacity=\"" +
                SvgPlotNumber(SvgPlotFaintestFailed + (1.0 - SvgPlotFaintestFailed) * share, 3) + "\"/>\n";
    }
    svg_ += "</g>\n";
}
