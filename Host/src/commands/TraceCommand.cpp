#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "formats/OutputTarget.h"
#include "trace/TraceFormat.h"

#include <iostream>
#include <string>

int TraceCommandRun(const TraceOptions &options)
{
    TraceSummary summary;
    std::string error;
    if (!TraceLogRead(options.file, summary, error)) {
        std::cerr << "powermeter: " << error << "\n";
        return ExitUsage;
    }
    OutputTarget out;
    if (!out.prepare(std::string(), false, error)) {
        std::cerr << "powermeter: " << error << "\n";
        return ExitOutputFailed;
    }
    const std::string text =
        options.format == OutputFormat::Json ? TraceSummaryJson(summary) : TraceSummaryText(summary);
    // A reader that went away (head, a pager) had what it wanted.
    if (!out.write(text) && !out.readerGone()) {
        std::cerr << "powermeter: " << out.failure() << "\n";
        return ExitOutputFailed;
    }
    return ExitSuccess;
}
