/* A run of readings drawn as a self-contained SVG chart: power in dBm over
 * time, its mean, minimum and maximum, where readings failed and where the
 * sensor was out; a file of several runs on the wall clock, run by run. */
#ifndef POWERMETER_HOST_SVG_PLOT_H
#define POWERMETER_HOST_SVG_PLOT_H

#include "plot/PlotData.h"
#include "plot/PlotFrame.h"

#include <functional>
#include <string>

/* The whole SVG document, UTF-8. */
std::string SvgPlotRender(const PlotData &data);

/* Writes a rendered chart to path, checking every write and the close; on
 * failure returns false and says why in error. A FIFO's reader is waited
 * for while keepWaiting() (empty: for ever). */
bool SvgPlotWriteFile(const std::string &path, const std::string &svg, std::string &error,
                      const std::function<bool()> &keepWaiting = {});

#endif /* POWERMETER_HOST_SVG_PLOT_H */
