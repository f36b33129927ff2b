/* The tracing driver library: a stand-in with the driver's file name that
 * forwards every call, unchanged, to the real driver and appends a JSON
 * Lines record of it to a file. This header names what users and tests
 * see of it: its two variables and the one status of its own. */
#ifndef POWERMETER_TRACER_RSNRPZ_TRACER_H
#define POWERMETER_TRACER_RSNRPZ_TRACER_H

#include <stdint.h>

/* ---- Environment ----------------------------------------------------------
 * The driver is looked for at rsnrpz_init (again at each one while it is
 * missing); the trace file is opened at the first call of any operation. */
#define TRACER_ENV_DRIVER "RSNRPZ_TRACE_DRIVER" /* path of the real driver library */
#define TRACER_ENV_FILE "RSNRPZ_TRACE_FILE"     /* trace file, appended to; unset: no trace */

/* ---- Status ----------------------------------------------------------------
 * Returned by every operation while the real driver is not loaded (missing,
 * unloadable, lacking an operation). It lies in the VISA error range, where
 * neither VISA nor the driver uses it; rsnrpz_error_message for it writes
 * "rsnrpz tracer: ..." and why. */
enum { TracerStatusNoDriver = (int32_t)0xBFFF00F0 };

#endif /* POWERMETER_TRACER_RSNRPZ_TRACER_H */
