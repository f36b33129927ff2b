/* Being written. */
#include "Commands.h"
#include "ExitCodes.h"

// Ignores its options and always returns ExitUsage.
int PlotCommandRun(const PlotOptions &options)
{
    (void)options;
    return ExitUsage;
}
