/* The SVG document of a chart, drawn part by part: heading, axes, levels,
 * the readings and their marks, the legend. */
#ifndef POWERMETER_HOST_SVG_DOCUMENT_H
#define POWERMETER_HOST_SVG_DOCUMENT_H

#include "plot/PlotData.h"
#include "plot/PlotFrame.h"
#include "readings/ReadingStatistics.h"

#include <string>
#include <vector>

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

class SvgDocument {
public:
    explicit SvgDocument(const PlotData &data);
    std::string render();

private:
    /* Positions in the plot area, for values the frame was fitted to. */
    double x(double seconds) const;
    double y(double dbm) const;
    double bottom() const { return frame_.top + frame_.height; }
    double right() const { return frame_.left + frame_.width; }
    bool outside(double dbm) const;

    std::string heading() const;
    std::string verdict() const;
    std::string offsets(const std::string &separator) const;
    std::string timeAxisTitle() const;
    void text(double atX, double atY, const std::string &xml, const std::string &attributes);
    void line(const char *kind, double x1, double y1, double x2, double y2, const std::string &attributes);
    void band(const char *kind, double from, double to);

    /* SvgDocument.cpp */
    void drawHeading();
    void drawAxes();
    void drawLevels();
    void drawLimits();
    void drawLegend(std::size_t drawn);

    /* SvgReadings.cpp */
    void drawOutages();
    void drawRunBreaks();
    void drawDropouts(const PlotDrawn &drawn);
    void drawReadings(const PlotDrawn &drawn);
    void drawFailed(const PlotDrawn &drawn);
    void drawColumns(const PlotDrawn &drawn);
    bool acrossOutage(double from, double to) const;

    const PlotData &data_;
    PlotFrame frame_;
    const ReadingStatistics &statistics_;
    std::string svg_;
    std::vector<PlotDataOutage> outages_;
    bool anyOutsideLimits_ = false; /* a reading marked outside --limits */
};

#endif /* POWERMETER_HOST_SVG_DOCUMENT_H */
