#include "plot/PlotFrame.h"

#include "plot/ClockAxis.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

/* The plot area within the 960 x 540 picture: room on the left for the
 * power ticks, on the right for the level labels, below for the time
 * ticks and the legend. */
constexpr double PlotAreaLeft = 84.0;
constexpr double PlotAreaTop = 72.0;
constexpr double PlotAreaWidth = 746.0;
constexpr double PlotAreaHeight = 376.0;

/* Beyond these a reading is drawn at the edge: the ranges stay numbers a
 * chart can show. */
constexpr double PlotLargestPower = 1.0e9;
constexpr double PlotLargestTime = 1.0e12;
/* Beyond a few years clock ticks say little: seconds it is. */
constexpr double PlotLargestClockSpan = 1.0e8;

/* A flat run still spans this much, so that its noise is not blown up. */
constexpr double PlotSmallestPowerSpan = 0.1;

double PlotClamp(double value, double largest)
{
    return std::max(-largest, std::min(largest, value));
}

/* 1, 2 or 5 times a power of ten, giving about target steps over span. */
double PlotNiceStep(double span, double target)
{
    double raw = span / target;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double scaled = raw / magnitude;
    double multiple = scaled < 1.5 ? 1.0 : scaled < 3.0 ? 2.0 : scaled < 7.0 ? 5.0 : 10.0;
    return multiple * magnitude;
}

/* from and to widened to whole steps. */
void PlotRound(double &from, double &to, double &step, double target)
{
    if (!(to - from > 0.0))
        to = from + 1.0;
    step = PlotNiceStep(to - from, target);
    from = std::floor(from / step + 1e-9) * step;
    to = std::ceil(to / step - 1e-9) * step;
}

} // namespace

std::string SvgPlotNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "n/a";
    decimals = std::max(0, std::min(9, decimals));
    if (std::fabs(value) >= 1e15) {
        // Too large for the digits below: a mantissa and a power of ten.
        int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        return SvgPlotNumber(value / std::pow(10.0, exponent), 3) + "e" + std::to_string(exponent);
    }
    double scale = std::pow(10.0, decimals);
    while (decimals > 0 && std::fabs(value) * scale >= 9e18) {
        --decimals;
        scale /= 10.0;
    }
    long long scaled = std::llround(value * scale);
    bool negative = scaled < 0;
    std::string digits = std::to_string(negative ? -scaled : scaled);
    if (decimals > 0) {
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

double SvgPlotX(const PlotFrame &frame, double seconds)
{
    return frame.left + (seconds - frame.timeFrom) / (frame.timeTo - frame.timeFrom) * frame.width;
}

double SvgPlotY(const PlotFrame &frame, double dbm)
{
    return frame.top + (frame.powerTo - dbm) / (frame.powerTo - frame.powerFrom) * frame.height;
}

namespace {

/* The pixel column (from 0) of a time. */
long SvgPlotColumn(const PlotFrame &frame, double seconds)
{
    double offset = SvgPlotX(frame, PlotClamp(seconds, PlotLargestTime)) - frame.left;
    return static_cast<long>(std::floor(std::max(0.0, std::min(frame.width, offset))));
}

} // namespace

PlotFrame SvgPlotFrame(const PlotData &data)
{
    PlotFrame frame;
    frame.left = PlotAreaLeft;
    frame.top = PlotAreaTop;
    frame.width = PlotAreaWidth;
    frame.height = PlotAreaHeight;
    double earliest = PlotClamp(data.earliest(), PlotLargestTime);
    double latest = PlotClamp(data.latest(), PlotLargestTime);
    double lowest = PlotClamp(data.lowest(), PlotLargestPower);
    double highest = PlotClamp(data.highest(), PlotLargestPower);

    // Time from the start of the run; a single instant still spans a second.
    frame.timeFrom = std::min(0.0, earliest);
    frame.timeTo = latest;
    if (data.anyTime() && std::isfinite(data.firstStart()) && latest - frame.timeFrom >= ClockAxisShortestRun &&
        latest - frame.timeFrom < PlotLargestClockSpan) {
        // Clock time, the axis ending at the last reading.
        frame.clockStart = data.firstStart();
        frame.timeStep = ClockAxisStep(latest - frame.timeFrom, 8.0);
    } else {
        if (!data.anyTime() || earliest == latest || latest - frame.timeFrom < 1e-3)
            frame.timeTo = std::max(frame.timeFrom + 1.0, latest * 2);
        PlotRound(frame.timeFrom, frame.timeTo, frame.timeStep, 8.0);
    }

    // The limits a run is judged by are in sight.
    for (const PlotDataRun &run : data.runList()) {
        if (!run.limits.given || !data.anyPower())
            continue;
        lowest = std::min(lowest, PlotClamp(run.limits.low, PlotLargestPower));
        highest = std::max(highest, PlotClamp(run.limits.high, PlotLargestPower));
    }
    if (!data.anyPower()) {
        // Nothing to fit: the plug-in's range if known, else any.
        bool limits = std::isfinite(data.powerMinimum) && std::isfinite(data.powerMaximum) &&
                      data.powerMinimum < data.powerMaximum;
        lowest = limits ? PlotClamp(data.powerMinimum, PlotLargestPower) : -10.0;
        highest = limits ? PlotClamp(data.powerMaximum, PlotLargestPower) : 10.0;
    } else if (highest - lowest < PlotSmallestPowerSpan) {
        double middle = lowest / 2 + highest / 2;
        lowest = middle - PlotSmallestPowerSpan / 2;
        highest = middle + PlotSmallestPowerSpan / 2;
    } else {
        double margin = (highest - lowest) * 0.08;
        lowest -= margin;
        highest += margin;
    }
    frame.powerFrom = lowest;
    frame.powerTo = highest;
    PlotRound(frame.powerFrom, frame.powerTo, frame.powerStep, 6.0);
    return frame;
}

PlotDrawn SvgPlotDrawn(const PlotData &data, const PlotFrame &frame)
{
    PlotDrawn drawn;
    if (data.whole()) {
        drawn.points = data.points();
        return drawn;
    }
    // Each bucket goes to the column of its middle: buckets are a few
    // times narrower than a column.
    drawn.columns.resize(static_cast<std::size_t>(frame.width) + 1);
    const std::vector<PlotDataBucket> &buckets = data.buckets();
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        if (buckets[i].count == 0)
            continue;
        double middle = (static_cast<double>(i) + 0.5) * data.bucketWidth();
        auto column = static_cast<std::size_t>(SvgPlotColumn(frame, middle));
        PlotData::merge(drawn.columns[std::min(column, drawn.columns.size() - 1)], buckets[i]);
    }
    for (const PlotDataBucket &column : drawn.columns) {
        const PlotDataPoint *chosen[] = {&column.first, &column.lowest, &column.highest, &column.firstFailed};
        std::sort(std::begin(chosen), std::end(chosen),
                  [](const PlotDataPoint *a, const PlotDataPoint *b) { return a->index < b->index; });
        for (std::size_t i = 0; i < 4; ++i) {
            if (chosen[i]->index >= 0 && (i == 0 || chosen[i]->index != chosen[i - 1]->index))
                drawn.points.push_back(*chosen[i]);
        }
    }
    // Runs of an appended file may overlap in time: file order it is.
    std::sort(drawn.points.begin(), drawn.points.end(),
              [](const PlotDataPoint &a, const PlotDataPoint &b) { return a.index < b.index; });
    return drawn;
}
