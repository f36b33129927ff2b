#include "commands/Commands.h"
#include "commands/RunSession.h"
#include "run/ReadingRun.h"

int ReadCommandRun(const ReadOptions &options)
{
    RunSessionOptions session;
    session.plugin = options.plugin;
    session.passThrough = options.passThrough;
    session.output = options.output;
    session.append = options.append;
    session.format = options.format;
    session.unit = options.unit;
    session.plot = options.plot;
    session.intervalSeconds = options.intervalSeconds;
    session.count = options.count;
    session.openEnded = options.count == 0 && options.durationSeconds <= 0.0;
    session.offsetDb = options.offsetDb;
    session.limits = options.limits;
    RunSession run(session);
    int begun = run.begin();
    if (begun != 0)
        return begun;

    ReadingRunPlan plan;
    plan.count = options.count;
    plan.intervalSeconds = options.intervalSeconds;
    plan.durationSeconds = options.durationSeconds;
    plan.sensorWaitSeconds = options.sensorWaitSeconds;
    RunEnd end = run.loop(plan, run.handlers());
    return run.finish(run.stop(end));
}
