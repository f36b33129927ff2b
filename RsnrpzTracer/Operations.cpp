/* The eleven driver operations: each hands its call, unchanged, to the real
 * driver (which writes straight into the caller's buffers) and returns its
 * status; the record of the call is written as it returns. Without a
 * driver each returns TracerStatusNoDriver and calls nothing. */
#include "TracerCall.h"
#include "rsnrpz.h"

extern "C" {

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *resource, RsnrpzBoolean identityQuery,
                                                RsnrpzBoolean resetDevice, RsnrpzSession *session)
{
    TracerCall call("rsnrpz_init");
    const TracerDriver *driver = call.load(rsnrpz_init);
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_init(resource, identityQuery, resetDevice, session)
                                            : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberText("resource", resource, TracerTextLimit);
            in.member("id_query", identityQuery);
            in.member("reset", resetDevice);
        },
        [&](TracerJson &out) {
            if (session != nullptr)
                out.memberUnsigned("session", *session);
        });
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_revision_query(RsnrpzSession session, char *driverRevision,
                                                          char *firmwareRevision)
{
    TracerCall call("rsnrpz_revision_query");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_revision_query(session, driverRevision, firmwareRevision)
                                            : call.refuse();
    call.finish(
        status, [&](TracerJson &in) { in.memberUnsigned("session", session); },
        [&](TracerJson &out) {
            if (driverRevision != nullptr)
                out.memberText("driver_revision", driverRevision, TracerTextLimit);
            if (firmwareRevision != nullptr)
                out.memberText("firmware_revision", firmwareRevision, TracerTextLimit);
        });
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_error_message(RsnrpzSession session, RsnrpzStatus status,
                                                         char *message)
{
    TracerCall call("rsnrpz_error_message");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus result = driver != nullptr ? driver->rsnrpz_error_message(session, status, message)
                                            : call.explain(status, message);
    call.finish(
        result,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("status_code", status);
        },
        [&](TracerJson &out) {
            if (message != nullptr)
                out.memberText("message", message, TracerTextLimit);
        });
    return result;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_reset(RsnrpzSession session, int32_t channel)
{
    TracerCall call("rsnrpz_chan_reset");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_chan_reset(session, channel) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
        },
        TracerNoOutputs);
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_mode(RsnrpzSession session, int32_t channel, int32_t mode)
{
    TracerCall call("rsnrpz_chan_mode");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_chan_mode(session, channel, mode) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
            in.member("mode", mode);
        },
        TracerNoOutputs);
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession session, int32_t channel,
                                                                    int32_t bufferSize)
{
    TracerCall call("rsnrpz_chan_setContAvBufferSize");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status =
        driver != nullptr ? driver->rsnrpz_chan_setContAvBufferSize(session, channel, bufferSize) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
            in.member("buffer_size", bufferSize);
        },
        TracerNoOutputs);
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession session, int32_t channel, int32_t count)
{
    TracerCall call("rsnrpz_trigger_setCount");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_trigger_setCount(session, channel, count) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
            in.member("count", count);
        },
        TracerNoOutputs);
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession session, int32_t channel,
                                                          RsnrpzBoolean enabled)
{
    TracerCall call("rsnrpz_avg_setEnabled");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_avg_setEnabled(session, channel, enabled) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
            in.member("enabled", enabled);
        },
        TracerNoOutputs);
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession session, int32_t channel)
{
    TracerCall call("rsnrpz_chan_initiate");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr ? driver->rsnrpz_chan_initiate(session, channel) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
        },
        TracerNoOutputs);
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession session, int32_t channel,
                                                                      RsnrpzBoolean *complete)
{
    TracerCall call("rsnrpz_chan_isMeasurementComplete");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status =
        driver != nullptr ? driver->rsnrpz_chan_isMeasurementComplete(session, channel, complete) : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
        },
        [&](TracerJson &out) {
            if (complete != nullptr)
                out.member("complete", *complete);
        });
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_meass_fetchBufferMeasurement(RsnrpzSession session, int32_t channel,
                                                                        int32_t count, double *values,
                                                                        int32_t *readCount)
{
    TracerCall call("rsnrpz_meass_fetchBufferMeasurement");
    const TracerDriver *driver = call.driver();
    RsnrpzStatus status = driver != nullptr
                              ? driver->rsnrpz_meass_fetchBufferMeasurement(session, channel, count, values, readCount)
                              : call.refuse();
    call.finish(
        status,
        [&](TracerJson &in) {
            in.memberUnsigned("session", session);
            in.member("channel", channel);
            in.member("count", count);
        },
        [&](TracerJson &out) { TracerJsonFetchOutputs(out, count, values, readCount); });
    return status;
}

} // extern "C"
