#include "plot/SvgPlot.h"

#include "formats/OutputFiles.h"
#include "plot/SvgDocument.h"

#include <memory>

std::string SvgPlotRender(const PlotData &data)
{
    return SvgDocument(data).render();
}

std::string SvgPlotRender(const PlotRun &run)
{
    auto data = std::make_unique<PlotData>();
    data->instrument = run.instrument;
    data->date = run.date;
    data->powerMinimum = run.powerMinimum;
    data->powerMaximum = run.powerMaximum;
    data->offsetDb = run.offsetDb;
    for (const PlotPoint &point : run.points)
        data->add(point.seconds, point.dbm);
    return SvgPlotRender(*data);
}

bool SvgPlotWriteFile(const std::string &path, const std::string &svg, std::string &error)
{
    // A chart there before stays until the new one is complete.
    return OutputReplaceFile(path, svg, error);
}
