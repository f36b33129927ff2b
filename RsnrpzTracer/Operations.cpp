/* The eleven driver operations: each hands its call, unchanged, to the real
 * driver (which writes straight into the caller's buffers) and returns its
 * status; the record of the call is written as it returns. Without a
 * driver each returns TracerStatusNoDriver and calls nothing. */
#include "TracerCall.h"
#include "rsnrpz.h"

#include <type_traits>

namespace {

/* An operation on a channel that takes nothing else and returns nothing. */
template <typename Operation>
RsnrpzStatus TracerChannelCall(RsnrpzOperation name, Operation TracerDriver::*operation, RsnrpzSession session,
                               int32_t channel)
{
    // Building the call first takes the current driver and the start time; only rsnrpz_init ever
    // loads a driver.
    TracerCall call(name);
    // Without a driver, forward returns TracerStatusNoDriver and marks the outputs as unwritten.
    RsnrpzStatus status = call.forward(operation, session, channel);
    // The record is written after the driver returns, so its duration covers the driver call.
    call.finish(
        status, [&](TracerFields &in) { TracerSessionChannel(in, session, channel); }, TracerNoOutputs);
    return status;
}

/* An operation that sets one value of a channel. */
template <typename Operation, typename Value>
RsnrpzStatus TracerChannelSetting(RsnrpzOperation name, Operation TracerDriver::*operation, RsnrpzSession session,
                                  int32_t channel, Value value)
{
    TracerCall call(name);
    RsnrpzStatus status = call.forward(operation, session, channel, value);
    call.finish(
        status,
        [&](TracerFields &in) {
            TracerSessionChannel(in, session, channel);
            // The field kind must match the description's next field, or nothing is written:
            // RsnrpzBoolean values go out as flags, and every other type as whole numbers.
            if constexpr (std::is_same_v<Value, RsnrpzBoolean>)
                in.flag(value);
            else
                in.whole(value);
        },
        TracerNoOutputs);
    return status;
}

} // namespace

extern "C" {

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *resource, RsnrpzBoolean identityQuery,
                                                RsnrpzBoolean resetDevice, RsnrpzSession *session)
{
    TracerCall call(RsnrpzOperation::rsnrpz_init);
    // Passing the tracer's own rsnrpz_init lets the loader reject a driver path that leads back to
    // the tracer, which would otherwise forward to itself forever.
    call.load(rsnrpz_init);
    RsnrpzStatus status = call.forward(&TracerDriver::rsnrpz_init, resource, identityQuery, resetDevice, session);
    call.finish(
        status,
        [&](TracerFields &in) {
            in.text(resource);
            in.flag(identityQuery);
            in.flag(resetDevice);
        },
        [&](TracerFields &out) { out.session(static_cast<const RsnrpzSession *>(session)); });
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_revision_query(RsnrpzSession session, char *driverRevision,
                                                          char *firmwareRevision)
{
    TracerCall call(RsnrpzOperation::rsnrpz_revision_query);
    RsnrpzStatus status =
        call.forward(&TracerDriver::rsnrpz_revision_query, session, driverRevision, firmwareRevision);
    call.finish(
        status, [&](TracerFields &in) { in.session(session); },
        [&](TracerFields &out) {
            // Both texts are read from the caller's buffers after the driver has filled them;
            // after a refusal this lambda never runs.
            out.outputText(driverRevision);
            out.outputText(firmwareRevision);
        });
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_error_message(RsnrpzSession session, RsnrpzStatus status,
                                                         char *message)
{
    TracerCall call(RsnrpzOperation::rsnrpz_error_message);
    // The only operation that does something useful without a driver: it bypasses forward so that
    // it can put the tracer's reason into the caller's message.
    const TracerDriver *driver = call.driver();
    // explain never clears the outputs flag, so the reason it writes into message still appears in
    // the record's "out" object.
    RsnrpzStatus result = driver != nullptr ? driver->rsnrpz_error_message(session, status, message)
                                            : call.explain(status, message);
    call.finish(
        result,
        [&](TracerFields &in) {
            in.session(session);
            // The status being asked about is an input; the operation's own result is recorded
            // separately as the record's status.
            in.whole(status);
        },
        [&](TracerFields &out) { out.outputText(message); });
    return result;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_reset(RsnrpzSession session, int32_t channel)
{
    // Takes only a session and a channel and has no outputs, so it shares TracerChannelCall with
    // rsnrpz_chan_initiate.
    return TracerChannelCall(RsnrpzOperation::rsnrpz_chan_reset, &TracerDriver::rsnrpz_chan_reset, session, channel);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_mode(RsnrpzSession session, int32_t channel, int32_t mode)
{
    return TracerChannelSetting(RsnrpzOperation::rsnrpz_chan_mode, &TracerDriver::rsnrpz_chan_mode, session, channel,
                                mode);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession session, int32_t channel,
                                                                    int32_t bufferSize)
{
    return TracerChannelSetting(RsnrpzOperation::rsnrpz_chan_setContAvBufferSize,
                                &TracerDriver::rsnrpz_chan_setContAvBufferSize, session, channel, bufferSize);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession session, int32_t channel, int32_t count)
{
    return TracerChannelSetting(RsnrpzOperation::rsnrpz_trigger_setCount, &TracerDriver::rsnrpz_trigger_setCount,
                                session, channel, count);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession session, int32_t channel,
                                                          RsnrpzBoolean enabled)
{
    return TracerChannelSetting(RsnrpzOperation::rsnrpz_avg_setEnabled, &TracerDriver::rsnrpz_avg_setEnabled, session,
                                channel, enabled);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession session, int32_t channel)
{
    return TracerChannelCall(RsnrpzOperation::rsnrpz_chan_initiate, &TracerDriver::rsnrpz_chan_initiate, session, channel);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession session, int32_t channel,
                                                                      RsnrpzBoolean *complete)
{
    TracerCall call(RsnrpzOperation::rsnrpz_chan_isMeasurementComplete);
    RsnrpzStatus status = call.forward(&TracerDriver::rsnrpz_chan_isMeasurementComplete, session, channel, complete);
    call.finish(
        status, [&](TracerFields &in) { TracerSessionChannel(in, session, channel); },
        [&](TracerFields &out) { out.flag(static_cast<const RsnrpzBoolean *>(complete)); });
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_meass_fetchBufferMeasurement(RsnrpzSession session, int32_t channel,
                                                                        int32_t count, double *values,
                                                                        int32_t *readCount)
{
    TracerCall call(RsnrpzOperation::rsnrpz_meass_fetchBufferMeasurement);
    RsnrpzStatus status =
        call.forward(&TracerDriver::rsnrpz_meass_fetchBufferMeasurement, session, channel, count, values, readCount);
    call.finish(
        status,
        [&](TracerFields &in) {
            TracerSessionChannel(in, session, channel);
            // count is recorded because it bounds how many values the "out" object may list.
            in.whole(count);
        },
        [&](TracerFields &out) {
            // read_count must come before values, because that is the order the description gives
            // the fetch's outputs.
            out.whole(static_cast<const int32_t *>(readCount));
            // Lists the first readCount values only if readCount is between 0 and count and within
            // TracerValuesLimit. With count 10, readCount 4 gives four numbers; readCount 12 gives
            // [].
            out.values(count, values, readCount);
        });
    return status;
}

} // extern "C"
