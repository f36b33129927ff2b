/* The readings on a chart and the marks that go with them: the line or
 * the per-column bands, failures, readings outside a range or the limits,
 * outages and where each run starts. */
#ifndef POWERMETER_HOST_SVG_READINGS_H
#define POWERMETER_HOST_SVG_READINGS_H

#include "plot/PlotData.h"
#include "plot/PlotFrame.h"
#include "plot/SvgCanvas.h"

#include <vector>

/* One band over each outage, over its real time. */
void SvgDrawOutages(SvgCanvas &canvas, const std::vector<PlotDataOutage> &outages);

/* Where each run of an appended file starts. */
void SvgDrawRunBreaks(SvgCanvas &canvas, const PlotData &data);

/* The readings as drawn: whole, or a band per pixel column for a long run. */
void SvgDrawReadings(SvgCanvas &canvas, const PlotData &data, const std::vector<PlotDataOutage> &outages,
                     const PlotDrawn &drawn);

#endif /* POWERMETER_HOST_SVG_READINGS_H */
