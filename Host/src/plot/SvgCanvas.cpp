/*
 * Defines the colours that every part of the chart shares, and SvgCanvas's drawing steps. x() and
 * y() map a time or a power into the plot area, and text(), line() and band() append SVG elements
 * to svg.
 */
#include "plot/SvgCanvas.h"

#include "plot/SvgText.h"

#include <algorithm>
#include <cmath>

const char *const SvgPlotTraceColour = "#1f5fa8";
const char *const SvgPlotMeanColour = "#1b7f3a";
const char *const SvgPlotExtremeColour = "#7a7a7a";
const char *const SvgPlotFailedColour = "#d62728";
const char *const SvgPlotOutsideColour = "#e67e00";
const char *const SvgPlotLimitColour = "#b0302f";
const char *const SvgPlotBreakColour = "#6a3d9a";
const char *const SvgPlotPassColour = "#1b7f3a";
const char *const SvgPlotBandColour = "#9ab8dc";

double SvgCanvas::x(double seconds) const
{
    // Clamping to ±1e12 s first keeps infinities and huge values finite; the result is then held
    // within the plot area.
    double at = SvgPlotX(frame, std::max(-1e12, std::min(1e12, seconds)));
    return std::max(frame.left, std::min(right(), at));
}

double SvgCanvas::y(double dbm) const
{
    // The same for powers, at ±1e9 dBm, so that -inf lands on the bottom edge.
    double at = SvgPlotY(frame, std::max(-1e9, std::min(1e9, dbm)));
    return std::max(frame.top, std::min(bottom(), at));
}

void SvgCanvas::text(double atX, double atY, const std::string &xml, const std::string &attributes)
{
    // xml is inserted as it is, so the caller must escape it.
    svg += "<text x=\"" + SvgPlotCoordinate(atX) + "\" y=\"" + SvgPlotCoordinate(atY) + "\"" +
            (attributes.empty() ? "" : " " + attributes) + ">" + xml + "</text>\n";
}

void SvgCanvas::line(const char *kind, double x1, double y1, double x2, double y2, const std::string &attributes)
{
    svg += std::string("<line class=\"") + kind + "\" x1=\"" + SvgPlotCoordinate(x1) + "\" y1=\"" +
            SvgPlotCoordinate(y1) + "\" x2=\"" + SvgPlotCoordinate(x2) + "\" y2=\"" + SvgPlotCoordinate(y2) +
            "\"" + (attributes.empty() ? "" : " " + attributes) + "/>\n";
}

/* At least 2 units wide, so that it shows. */
void SvgCanvas::band(const char *kind, double from, double to)
{
    // A narrow band is widened about its centre: from 100 to 100.5 gives width 2 and left 99.25.
    // It is then shifted to stay within left..right.
    double left = std::min(from, to);
    double width = std::max(2.0, std::fabs(to - from));
    left = std::max(frame.left, std::min(right() - width, left - (width - std::fabs(to - from)) / 2));
    svg += std::string("<rect class=\"") + kind + "\" x=\"" + SvgPlotCoordinate(left) + "\" y=\"" +
            SvgPlotCoordinate(frame.top) + "\" width=\"" + SvgPlotCoordinate(width) + "\" height=\"" +
            SvgPlotCoordinate(frame.height) + "\"/>\n";
}
