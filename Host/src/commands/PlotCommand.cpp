#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "formats/LineReader.h"
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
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
    // What the chart needs, gathered in memory of a fixed size.
    auto run = std::make_unique<PlotData>();
    std::string error;
    std::string warning;
    if (!RunFileLoad(options.run, *run, warning, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitUsage;
    }
    if (!warning.empty())
        std::fprintf(stderr, "powermeter: warning: %s\n", warning.c_str());
    if (PlotSameFile(options.run, options.output)) {
        std::fprintf(stderr, "powermeter: the chart would replace the run itself: %s\n", options.output.c_str());
        return ExitUsage;
    }
    if (run->instrument.empty()) {
        run->instrument = options.run == LineReaderStandardInput ? std::string("standard input")
                                                                 : fs::u8path(options.run).filename().u8string();
    }
    // Rendered first: an existing chart is replaced only by a finished one.
    std::string svg = SvgPlotRender(*run);
    if (!SvgPlotWriteFile(options.output, svg, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }
    long long count = run->count();
    std::string runs = run->runs() > 1 ? " in " + std::to_string(run->runs()) + " runs" : std::string();
    std::fprintf(stderr, "powermeter: wrote %s (%s reading%s%s)\n", options.output.c_str(),
                 std::to_string(count).c_str(), count == 1 ? "" : "s", runs.c_str());
    return ExitSuccess;
}
