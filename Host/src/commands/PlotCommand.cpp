#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/* The same file under two names: writing the chart would destroy the run. */
bool PlotSameFile(const std::string &run, const std::string &output)
{
    std::error_code failure;
    return fs::equivalent(fs::u8path(run), fs::u8path(output), failure);
}

} // namespace

int PlotCommandRun(const PlotOptions &options)
{
    PlotRun run;
    std::string error;
    if (!RunFileRead(options.run, run, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitUsage;
    }
    if (PlotSameFile(options.run, options.output)) {
        std::fprintf(stderr, "powermeter: the chart would replace the run itself: %s\n", options.output.c_str());
        return ExitUsage;
    }
    if (run.instrument.empty())
        run.instrument = fs::u8path(options.run).filename().u8string();
    // Rendered first: an existing chart is replaced only by a finished one.
    std::string svg = SvgPlotRender(run);
    if (!SvgPlotWriteFile(options.output, svg, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }
    std::size_t count = run.points.size();
    std::fprintf(stderr, "powermeter: wrote %s (%s reading%s)\n", options.output.c_str(), std::to_string(count).c_str(),
                 count == 1 ? "" : "s");
    return ExitSuccess;
}
