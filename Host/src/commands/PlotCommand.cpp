/*
 * Draws a saved run as an SVG chart. The run is loaded into plot data of a fixed size: a load
 * error exits 2, while a warning is only shown. An output of - sends the chart to standard output,
 * and any other output must not be the run file itself. The whole SVG is rendered in memory before
 * anything is written, and a failed write exits 5.
 */
#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "files/LineReader.h"
#include "files/OutputTarget.h"
#include "messages/Messages.h"
#include "plot/RunFile.h"
#include "plot/SvgPlot.h"
#include "Utf8Path.h"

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
    // The error_code overload does not throw; when either path is missing, as a new chart's
    // usually is, it yields false and the write goes ahead.
    return fs::equivalent(PathFromUtf8(run), PathFromUtf8(output), failure);
}

} // namespace

int PlotCommandRun(const PlotOptions &options)
{
    // What the chart needs, gathered in memory of a fixed size.
    auto run = std::make_unique<PlotData>();
    std::string error;
    std::string warning;
    if (!RunFileLoad(options.run, *run, warning, error)) {
        SayError(error);
        return ExitUsage;
    }
    if (!warning.empty())
        SayWarning(warning);
    bool toStandardOutput = options.output == "-";
    if (!toStandardOutput && PlotSameFile(options.run, options.output)) {
        SayError("the chart would replace the run itself: " + options.output);
        return ExitUsage;
    }
    if (run->instrument.empty()) {
        // A run without an instrument is named after its source, so runs/a.csv gives a.csv.
        run->instrument = options.run == LineReaderStandardInput ? std::string("standard input")
                                                                 : Utf8FromPath(PathFromUtf8(options.run).filename());
    }
    // Rendered first: an existing chart is replaced only by a finished one.
    std::string svg = SvgPlotRender(*run);
    if (toStandardOutput) {
        OutputTarget out;
        if (!out.prepare("", false, error) || !out.write(svg)) {
            // A reader that went away is not reported as an error, but the exit code is still 5.
            if (!out.readerGone())
                SayError(error.empty() ? out.failure() : error);
            return ExitOutputFailed;
        }
    } else if (!SvgPlotWriteFile(options.output, svg, error)) {
        SayError(error);
        return ExitOutputFailed;
    }
    long long count = run->count();
    std::string runs = run->runs() > 1 ? " in " + std::to_string(run->runs()) + " runs" : std::string();
    SayNote("wrote " + (toStandardOutput ? std::string("the chart to standard output") : options.output) + " (" + Plural(count, "reading", "readings") + runs + ")");
    return ExitSuccess;
}
