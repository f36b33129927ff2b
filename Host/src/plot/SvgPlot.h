/* A run of readings drawn as a self-contained SVG chart: power in dBm over
 * time, its mean, minimum and maximum, and where readings failed. */
#ifndef POWERMETER_HOST_SVG_PLOT_H
#define POWERMETER_HOST_SVG_PLOT_H

#include "plot/PlotRun.h"

#include <cstddef>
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
};

/* The frame of run's chart: round-numbered ranges that hold every finite
 * reading with a margin. A flat run gets a small range around its level; a
 * run without a finite reading an arbitrary one. */
PlotFrame SvgPlotFrame(const PlotRun &run);

/* Where a time and a power land in the picture. */
double SvgPlotX(const PlotFrame &frame, double seconds);
double SvgPlotY(const PlotFrame &frame, double dbm);

/* Above this many points a chart draws only, per pixel column, the first,
 * the lowest and the highest reading and the first that was no number. */
constexpr std::size_t SvgPlotMostPoints = 2000;

/* The indexes of run's points that the chart draws, in order. */
std::vector<std::size_t> SvgPlotKept(const PlotRun &run, const PlotFrame &frame);

/* The whole SVG document, UTF-8. */
std::string SvgPlotRender(const PlotRun &run);

/* Writes a rendered chart to path, checking every write and the close; on
 * failure returns false and says why in error. */
bool SvgPlotWriteFile(const std::string &path, const std::string &svg, std::string &error);

/* value with decimals digits after the point, the same on every C runtime
 * ("-20.003"); "n/a" for NaN and infinities. */
std::string SvgPlotNumber(double value, int decimals);

#endif /* POWERMETER_HOST_SVG_PLOT_H */
