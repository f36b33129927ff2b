/* Where the measurements are in the level trace. The place outlives the
 * sessions: a host that opens the sensor again after a failed reading
 * carries on with the next line instead of starting over. */
#include "LevelTrace.h"

#include <utility>

namespace {

struct FollowedTrace {
    bool active = false;
    std::string path; /* as the variable names it */
    uint64_t fingerprint = 0;
    std::vector<SimTraceLine> lines;
    size_t next = 0;
};

/* Made on first use: the settings, and with them the trace, are read while
 * the library's statics are still being made. */
FollowedTrace &Followed(void)
{
    static FollowedTrace trace;
    return trace;
}

} // namespace

bool SimTraceFollow(const char *path)
{
    FollowedTrace &trace = Followed();
    if (path == nullptr || *path == '\0') {
        trace = FollowedTrace(); /* named again later, it starts over */
        return true;
    }
    SimTraceFile file = SimReadTraceFile(path);
    if (file.problem != SimTraceFine) {
        SimNoteTraceProblem(path, file);
        trace = FollowedTrace();
        return false;
    }
    if (!trace.active || trace.path != path || trace.fingerprint != file.fingerprint) {
        trace.path = path;
        trace.fingerprint = file.fingerprint;
        trace.lines = std::move(file.lines);
        trace.next = 0;
        trace.active = true;
    }
    return true;
}

bool SimTraceActive(void)
{
    return Followed().active;
}

SimTraceLine SimTraceNext(void)
{
    FollowedTrace &trace = Followed();
    if (trace.lines.empty())
        return SimTraceLine{false, 0.0}; /* no trace: callers ask SimTraceActive first */
    SimTraceLine line = trace.lines[trace.next];
    trace.next = (trace.next + 1) % trace.lines.size();
    return line;
}
