/* What every part of a chart is drawn with: the SVG text so far, the
 * plot area's scales, the shapes and the colours. */
#ifndef POWERMETER_HOST_SVG_CANVAS_H
#define POWERMETER_HOST_SVG_CANVAS_H

#include "plot/PlotFrame.h"

#include <string>

/* The picture's size in SVG units. */
constexpr double SvgPlotWidth = 960.0;
constexpr double SvgPlotHeight = 540.0;

/* Rough width of a character of the sans-serif fonts, per font size, for
 * placing the legend and fitting the statistics in. */
constexpr double SvgPlotCharacterWidth = 0.55;

extern const char *const SvgPlotTraceColour;
extern const char *const SvgPlotMeanColour;
extern const char *const SvgPlotExtremeColour;
extern const char *const SvgPlotFailedColour;
extern const char *const SvgPlotOutsideColour;
extern const char *const SvgPlotLimitColour;
extern const char *const SvgPlotBreakColour;
extern const char *const SvgPlotPassColour;
extern const char *const SvgPlotBandColour;

struct SvgCanvas {
    explicit SvgCanvas(const PlotFrame &plotFrame) : frame(plotFrame) {}

    /* Positions in the plot area, for values the frame was fitted to;
     * others are held at its edges. */
    double x(double seconds) const;
    double y(double dbm) const;
    double bottom() const { return frame.top + frame.height; }
    double right() const { return frame.left + frame.width; }

    void text(double atX, double atY, const std::string &xml, const std::string &attributes);
    void line(const char *kind, double x1, double y1, double x2, double y2, const std::string &attributes);
    /* A band over the plot area's height from one time to another. */
    void band(const char *kind, double from, double to);

    PlotFrame frame;
    std::string svg;
};

#endif /* POWERMETER_HOST_SVG_CANVAS_H */
