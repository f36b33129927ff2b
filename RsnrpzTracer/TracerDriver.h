/* The real driver the tracer forwards to: loaded from RSNRPZ_TRACE_DRIVER
 * with the host's loader, all eleven operations bound, or the reason why
 * not. Once loaded it stays as long as the tracer does. */
#ifndef POWERMETER_TRACER_TRACER_DRIVER_H
#define POWERMETER_TRACER_TRACER_DRIVER_H

#include "RsnrpzOperations.h"
#include "rsnrpz.h"

#include <stddef.h>

/* The real driver's operations, under their own names, with the types
 * (and so the calling convention) of our declarations. */
struct TracerDriver {
#define TRACER_DRIVER_OPERATION(name, stdcallBytes) \
    using name##Function = decltype(&::name);       \
    name##Function name = nullptr;
    RSNRPZ_OPERATIONS(TRACER_DRIVER_OPERATION)
#undef TRACER_DRIVER_OPERATION
};

typedef decltype(&::rsnrpz_init) TracerInitFunction;

/* The loaded driver with every operation bound, or nullptr while there is
 * none. Safe from any thread. */
const TracerDriver *TracerDriverCurrent(void);

/* For rsnrpz_init: the driver, loaded now if it is not yet. self is the
 * tracer's own rsnrpz_init, so that a path to the tracer itself is refused
 * instead of calling itself for ever. nullptr on failure, which
 * TracerDriverProblem then explains. */
const TracerDriver *TracerDriverLoad(TracerInitFunction self);

/* Why there is no driver, "rsnrpz tracer: ...", cut to fit size. */
void TracerDriverProblem(char *text, size_t size);

#endif /* POWERMETER_TRACER_TRACER_DRIVER_H */
