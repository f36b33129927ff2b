/*
 * Runs the trace command. It reads a trace log into a summary and prepares standard output, then
 * writes the summary as JSON or as text. Each failure becomes its own exit code.
 */
#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "files/OutputTarget.h"
#include "messages/Messages.h"
#include "trace/TraceFormat.h"

#include <string>

int TraceCommandRun(const TraceOptions &options)
{
    TraceSummary summary;
    std::string error;
    if (!TraceLogRead(options.file, summary, error)) {
        SayError(error);
        // A log that cannot be read ends the command before any output is prepared.
        return ExitUsage;
    }
    OutputTarget out;
    if (!out.prepare(std::string(), false, error)) {
        SayError(error);
        return ExitOutputFailed;
    }
    const std::string text =
        options.format == OutputFormat::Json ? TraceSummaryJson(summary) : TraceSummaryText(summary);
    // A reader that went away (head, a pager) had what it wanted.
    if (!out.write(text) && !out.readerGone()) {
        SayError(out.failure());
        return ExitOutputFailed;
    }
    return ExitSuccess;
}
