/* The readers of files powermeter reads back, over any bytes: a saved run
 * as plot reads it and draws it, and a driver trace as trace reads it and
 * sums it up in text and JSON. They must refuse or read, never crash or
 * stray into undefined behaviour. */
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"
#include "trace/TraceFormat.h"
#include "trace/TraceLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(bytes), size);
    std::string warning;
    std::string error;
    auto run = std::make_unique<PlotData>();
    if (RunFileLoadText(text, "run", *run, warning, error))
        SvgPlotRender(*run);
    TraceSummary summary;
    if (TraceLogParse("trace", text, summary, error)) {
        TraceSummaryText(summary);
        TraceSummaryJson(summary);
    }
    return 0;
}
