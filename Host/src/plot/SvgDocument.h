/* The SVG document of a chart, drawn part by part: heading, axes, levels,
 * the readings and their marks, the legend. */
#ifndef POWERMETER_HOST_SVG_DOCUMENT_H
#define POWERMETER_HOST_SVG_DOCUMENT_H

#include "plot/PlotData.h"
#include "plot/SvgCanvas.h"
#include "readings/ReadingStatistics.h"

#include <string>
#include <vector>

class SvgDocument {
public:
    explicit SvgDocument(const PlotData &data);
    std::string render();

private:
    std::string heading() const;
    std::string verdict() const;
    std::string offsets(const std::string &separator) const;
    std::string timeAxisTitle() const;

    void drawHeading();
    void drawAxes();
    void drawLevels();
    void drawLimits();
    void drawLegend();

    const PlotData &data_;
    SvgCanvas canvas_;
    const ReadingStatistics &statistics_;
    std::vector<PlotDataOutage> outages_;
    bool anyOutsideLimits_ = false; /* a reading marked outside --limits */
};

#endif /* POWERMETER_HOST_SVG_DOCUMENT_H */
