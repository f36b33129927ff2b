/*
 * Runs read: a nonzero code from begin ends it, and otherwise finish turns the loop's end into the
 * exit code.
 */
#include "commands/Commands.h"
#include "commands/RunSession.h"

int ReadCommandRun(const RunOptions &options)
{
    RunSession run(options, RunKind::Read);
    int begun = run.begin();
    if (begun != 0)
        return begun;
    RunEnd end = run.loop(run.handlers());
    return run.finish(run.stop(end));
}
