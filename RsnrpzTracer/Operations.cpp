/* The eleven driver operations: each hands its call, unchanged, to the real
 * driver (which writes straight into the caller's buffers) and returns its
 * status; the record of the call is written as it returns. Without a
 * driver each returns TracerStatusNoDriver and calls nothing. */
#include "TracerCall.h"
#include "rsnrpz.h"

namespace {

/* An operation on a channel that takes nothing else and returns nothing. */
template <typename Operation>
RsnrpzStatus TracerChannelCall(const char *name, Operation TracerDriver::*operation, RsnrpzSession session,
                               int32_t channel)
{
    TracerCall call(name);
    RsnrpzStatus status = call.forward(operation, session, channel);
    call.finish(
        status, [&](TracerJson &in) { TracerSessionChannel(in, session, channel); }, TracerNoOutputs);
    return status;
}

/* An operation that sets one value of a channel. */
template <typename Operation, typename Value>
RsnrpzStatus TracerChannelSetting(const char *name, Operation TracerDriver::*operation, const char *valueName,
                                  RsnrpzSession session, int32_t channel, Value value)
{
    TracerCall call(name);
    RsnrpzStatus status = call.forward(operation, session, channel, value);
    call.finish(
        status,
        [&](TracerJson &in) {
            TracerSessionChannel(in, session, channel);
            in.member(valueName, value);
        },
        TracerNoOutputs);
    return status;
}

} // namespace

extern "C" {

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *resource, RsnrpzBoolean identityQuery,
                                                RsnrpzBoolean resetDevice, RsnrpzSession *session)
{
    TracerCall call("rsnrpz_init");
    call.load(rsnrpz_init);
    RsnrpzStatus status = call.forward(&TracerDriver::rsnrpz_init, resource, identityQuery, resetDevice, session);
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
    RsnrpzStatus status =
        call.forward(&TracerDriver::rsnrpz_revision_query, session, driverRevision, firmwareRevision);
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
    return TracerChannelCall("rsnrpz_chan_reset", &TracerDriver::rsnrpz_chan_reset, session, channel);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_mode(RsnrpzSession session, int32_t channel, int32_t mode)
{
    return TracerChannelSetting("rsnrpz_chan_mode", &TracerDriver::rsnrpz_chan_mode, "mode", session, channel,
                                mode);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession session, int32_t channel,
                                                                    int32_t bufferSize)
{
    return TracerChannelSetting("rsnrpz_chan_setContAvBufferSize", &TracerDriver::rsnrpz_chan_setContAvBufferSize,
                                "buffer_size", session, channel, bufferSize);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession session, int32_t channel, int32_t count)
{
    return TracerChannelSetting("rsnrpz_trigger_setCount", &TracerDriver::rsnrpz_trigger_setCount, "count",
                                session, channel, count);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession session, int32_t channel,
                                                          RsnrpzBoolean enabled)
{
    return TracerChannelSetting("rsnrpz_avg_setEnabled", &TracerDriver::rsnrpz_avg_setEnabled, "enabled", session,
                                channel, enabled);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession session, int32_t channel)
{
    return TracerChannelCall("rsnrpz_chan_initiate", &TracerDriver::rsnrpz_chan_initiate, session, channel);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession session, int32_t channel,
                                                                      RsnrpzBoolean *complete)
{
    TracerCall call("rsnrpz_chan_isMeasurementComplete");
    RsnrpzStatus status = call.forward(&TracerDriver::rsnrpz_chan_isMeasurementComplete, session, channel, complete);
    call.finish(
        status, [&](TracerJson &in) { TracerSessionChannel(in, session, channel); },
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
    RsnrpzStatus status =
        call.forward(&TracerDriver::rsnrpz_meass_fetchBufferMeasurement, session, channel, count, values, readCount);
    call.finish(
        status,
        [&](TracerJson &in) {
            TracerSessionChannel(in, session, channel);
            in.member("count", count);
        },
        [&](TracerJson &out) { TracerJsonFetchOutputs(out, count, values, readCount); });
    return status;
}

} // extern "C"
