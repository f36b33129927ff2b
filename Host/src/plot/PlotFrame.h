/* The chart's frame: where its plot area lies, the ranges it shows, and
 * which readings it draws. */
#ifndef POWERMETER_HOST_PLOT_FRAME_H
#define POWERMETER_HOST_PLOT_FRAME_H

#include "plot/PlotData.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

/* The plot area in SVG units and the data ranges it shows. The chart
 * carries the same figures as attributes of its plot area
 * (data-time-from, data-time-to, data-power-from, data-power-to). */
struct PlotFrame {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    double timeFrom = 0.0; /* s, at left */
    double timeTo = 1.0;   /* s, at left + width */
    double powerFrom = 0.0; /* dBm, at top + height */
    double powerTo = 1.0;   /* dBm, at top */
    double timeStep = 1.0;  /* between ticks */
    double powerStep = 1.0;
    /* The time axis in clock time: the UTC of time 0, seconds since 1970;
     * NaN for seconds since the start (runs of a few seconds, or of no
     * known start). */
    double clockStart = std::numeric_limits<double>::quiet_NaN();
    bool clock() const { return clockStart == clockStart; }
};

/* The frame of a chart: round-numbered ranges that hold every finite
 * reading with a margin. A flat run gets a small range around its level; a
 * run without a finite reading an arbitrary one. */
PlotFrame SvgPlotFrame(const PlotData &data);

/* Where a time and a power land in the picture. */
double SvgPlotX(const PlotFrame &frame, double seconds);
double SvgPlotY(const PlotFrame &frame, double dbm);

/* What the chart draws: every reading of a short run; of a long one, per
 * pixel column, the first, the lowest, the highest and the first failed
 * reading, in file order, and each column's count of readings and of
 * failed ones (columns empty for a short run). */
struct PlotDrawn {
    std::vector<PlotDataPoint> points;
    std::vector<PlotDataBucket> columns;
};
PlotDrawn SvgPlotDrawn(const PlotData &data, const PlotFrame &frame);

/* value with decimals digits after the point, the same on every C runtime
 * ("-20.003"); "n/a" for NaN and infinities. */
std::string SvgPlotNumber(double value, int decimals);

#endif /* POWERMETER_HOST_PLOT_FRAME_H */
