#include "plot/SvgPlot.h"

#include "files/OutputFiles.h"
#include "plot/PlotFrame.h"
#include "plot/SvgDocument.h"

std::string SvgPlotRender(const PlotData &data)
{
    return SvgDocument(data).render();
}

bool SvgPlotWriteFile(const std::string &path, const std::string &svg, std::string &error)
{
    // A chart there before stays until the new one is complete.
    return OutputReplaceFile(path, svg, error);
}
