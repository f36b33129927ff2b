/* Being written. */
#include "Commands.h"
#include "ExitCodes.h"

// Ignores its options and always returns ExitUsage.
int TraceCommandRun(const TraceOptions &options)
{
    (void)options;
    return ExitUsage;
}
