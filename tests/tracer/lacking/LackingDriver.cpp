// A driver library that offers every operation but rsnrpz_chan_mode, for
// the tracer to refuse. It is never called.
#include "rsnrpz.h"

extern "C" {

// Every function ignores its arguments and returns 0 without writing any output, not even the
// session. Only the exported symbols matter: rsnrpz_chan_mode is absent, so the tracer refuses
// this library when it checks for that operation.
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *, RsnrpzBoolean, RsnrpzBoolean, RsnrpzSession *)
{
    return 0;
}
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_revision_query(RsnrpzSession, char *, char *) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_error_message(RsnrpzSession, RsnrpzStatus, char *) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_reset(RsnrpzSession, int32_t) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession, int32_t, int32_t) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession, int32_t, int32_t) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession, int32_t, RsnrpzBoolean) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession, int32_t) { return 0; }
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession, int32_t, RsnrpzBoolean *)
{
    return 0;
}
// The fetch likewise leaves values and the read count untouched. No test calls this library,
// because loading stops at the missing operation.
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_meass_fetchBufferMeasurement(RsnrpzSession, int32_t, int32_t, double *,
                                                                        int32_t *)
{
    return 0;
}

} // extern "C"
