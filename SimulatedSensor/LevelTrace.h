/* The level trace (RSNRPZ_SIM_TRACE): a file of levels in dBm, one a line,
 * that successive measurements follow, with `absent` for a reading during
 * which the sensor is pulled, and `lost` for one it is pulled in the middle
 * of. */
#ifndef POWERMETER_SIMULATOR_LEVEL_TRACE_H
#define POWERMETER_SIMULATOR_LEVEL_TRACE_H

#include <stdint.h>

#include <string>
#include <vector>

/* Far beyond any hand-written or generated run, small enough to read at
 * every open. */
const long SimTraceMaxLines = 100000;
const long SimTraceMaxLineLength = 256; /* characters, line ending left out */

struct SimTraceLine {
    bool absent; /* the sensor is pulled for this reading */
    double levelDbm;
    bool lost = false; /* the measurement starts, then the sensor is pulled: its polls and fetch fail */
};

enum SimTraceProblem {
    SimTraceFine,
    SimTraceUnreadable,  /* cannot be opened or read; `detail` says why */
    SimTraceNotALevel,   /* `detail` holds the line, comment left out */
    SimTraceNoLevel,     /* not one line with a level in dBm */
    SimTraceTooManyLines,
    SimTraceLineTooLong,
};

struct SimTraceFile {
    SimTraceProblem problem;
    long line; /* where the problem is, from 1; 0 for the whole file */
    std::string detail;
    uint64_t fingerprint; /* of every byte, to tell whether the file changed */
    std::vector<SimTraceLine> lines;
};

/* Reads and checks the whole file; stops at its first problem. */
SimTraceFile SimReadTraceFile(const char *path);

/* Takes up the file `path` names (nullptr or empty: no trace). The place in
 * the trace is kept while the same name and the same bytes come back, so
 * that re-opening the sensor carries on; anything else starts over. Returns
 * false when the file is refused: there is no trace then, and
 * SimStatusText(SimStatusBadTrace) says why. */
bool SimTraceFollow(const char *path);

/* Whether measurements follow a trace. */
bool SimTraceActive(void);

/* The line for the next measurement; after the last comes the first. */
SimTraceLine SimTraceNext(void);

/* Keeps the text SimStatusText gives for SimStatusBadTrace. */
void SimNoteTraceProblem(const char *path, const SimTraceFile &file);

#endif /* POWERMETER_SIMULATOR_LEVEL_TRACE_H */
