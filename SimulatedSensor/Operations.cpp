/* The eleven driver operations over one simulated NRP-Z11.
 *
 * The sensor keeps its channel settings between sessions, as the real one
 * does; a session is just a handle that rsnrpz_init issued. A measurement
 * takes trigger count x 2 x aperture from rsnrpz_chan_initiate, at the level
 * it started with: the set one, or the level trace's next line.
 *
 * Replaying a trace (Replay.h), every operation answers from it instead. */
#include "LevelTrace.h"
#include "Replay.h"
#include "SensorModel.h"
#include "SimulatedSensor.h"
#include "rsnrpz.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Handles are issued from here upward, one per successful open, and never reused. CheckSession
// accepts every handle issued so far, so a session from an earlier open stays valid.
const RsnrpzSession FirstHandle = 0x0aad0001u;
const char ResourcePrefix[] = "USB::0x0aad::0x000c::";
const char SerialNumber[] = "100001";
const int32_t Channel = 1;
const int32_t BufferedMode = 1;
// Upper bound for the buffer size and trigger count setters.
const int32_t MaximumCount = 1024;

struct ChannelState {
    int32_t mode;
    int32_t bufferSize;
    int32_t triggerCount;
    bool averaging;
    bool measuring;
    double startedAt;
    double levelDbm; /* of the measurement started last */
    bool lost = false; /* the sensor was pulled while it measured (a level trace's `lost`) */
};

// Read once while the library loads and again at every rsnrpz_init, so changed settings take
// effect at the next open.
SimSettings Settings = SimReadSettings();
RsnrpzSession LastHandle = 0; /* 0: none issued yet */
long ReadingsDelivered = 0; /* since the last open */
bool Removed = false;       /* pulled after its readings; back when no longer asked to be */
double RemovedAt = 0.0;     /* when it was pulled, for RSNRPZ_SIM_BACK_AFTER_MS */
// The reset state: mode 0, buffer size 1, trigger count 1, averaging on, nothing measuring. A
// fetch needs mode 1 to be set first.
ChannelState State = {0, 1, 1, true, false, 0.0, 0.0};

bool SensorPresent(void)
{
    // When backAfterMilliseconds is negative, the sensor stays pulled until rsnrpz_init clears
    // Removed, which happens when removeAfterReadings is negative. Otherwise it comes back once
    // that time has passed: pulled at 5000 ms with 2000 ms, it is present again from 7000 ms.
    if (Removed && Settings.backAfterMilliseconds >= 0.0 &&
        SimNowMilliseconds() - RemovedAt >= Settings.backAfterMilliseconds)
        Removed = false; /* plugged in again; readings count from the next open */
    return !Settings.absent && !Removed;
}

void ResetChannel(void)
{
    State = ChannelState{0, 1, 1, true, false, 0.0, 0.0};
}

/* Every operation but rsnrpz_init and rsnrpz_error_message starts here. */
RsnrpzStatus CheckSession(RsnrpzSession session, int32_t channel)
{
    // The session is checked first, then presence, then the channel, so a pulled sensor answers
    // SimStatusSensorRemoved even to a wrong channel.
    if (LastHandle == 0 || session < FirstHandle || session > LastHandle)
        return SimStatusInvalidSession;
    if (!SensorPresent())
        return SimStatusSensorRemoved;
    if (channel != Channel)
        return SimStatusInvalidChannel;
    return SimStatusSuccess;
}

bool MatchesSensor(const char *resource)
{
    size_t prefixLength = sizeof ResourcePrefix - 1;
    // The prefix is compared without regard to case; the remainder must equal "*" or the serial
    // exactly, so a serial of 1000011 does not match.
    if (strncasecmp(resource, ResourcePrefix, prefixLength) != 0)
        return false;
    const char *serial = resource + prefixLength;
    return std::strcmp(serial, "*") == 0 || std::strcmp(serial, SerialNumber) == 0;
}

double MeasurementMilliseconds(void)
{
    // Two aperture lengths per trigger: four triggers with a 5 ms aperture take 40 ms.
    return State.triggerCount * 2.0 * Settings.apertureMilliseconds;
}

bool MeasurementComplete(void)
{
    // False while nothing is measuring, however much time has passed.
    return State.measuring && SimNowMilliseconds() - State.startedAt >= MeasurementMilliseconds();
}

double SimulatedWatts(void)
{
    // Noise is added in dB and drawn afresh for each value, then the dBm is converted to watts: 0
    // dBm gives 0.001 W, and -30 dBm gives 1e-6 W.
    double dbm = State.levelDbm + SimNoiseGaussian(Settings.noiseDb);
    return std::pow(10.0, dbm / 10.0) / 1000.0;
}

/* The three setters: check the session, check the range, assign. */
RsnrpzStatus SetChecked(RsnrpzSession session, int32_t channel, int32_t value, int32_t minimum, int32_t maximum,
                        int32_t &setting)
{
    RsnrpzStatus status = CheckSession(session, channel);
    if (status != SimStatusSuccess)
        return status;
    // A value out of range leaves the setting as it was.
    if (value < minimum || value > maximum)
        return SimStatusInvalidArgument;
    setting = value;
    return SimStatusSuccess;
}

void CopyText(char *target, const char *text)
{
    // Writes at most RSNRPZ_TEXT_LENGTH bytes, the zero byte included.
    std::snprintf(target, RSNRPZ_TEXT_LENGTH, "%s", text);
}

} // namespace

extern "C" {

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *resource, RsnrpzBoolean identityQuery,
                                                RsnrpzBoolean resetDevice, RsnrpzSession *session)
{
    if (SimReplaying(true))
        return SimReplayCall(RsnrpzOperation::rsnrpz_init,
                             {SimReplayInText(resource), SimReplayIn(identityQuery), SimReplayIn(resetDevice)},
                             {SimReplayOut(session)});
    (void)identityQuery;
    if (session == nullptr || resource == nullptr)
        return SimStatusNullPointer;
    *session = 0;
    // Only the "USB" start is checked here; a USB resource that names another sensor fails further
    // down, as no sensor found.
    if (strncasecmp(resource, "USB", 3) != 0)
        return SimStatusInvalidResource;

    Settings = SimReadSettings();
    // Removal is settled before the refusals below, so even a refused open takes the sensor back
    // (when negative) or pulls it (when zero).
    if (Settings.removeAfterReadings < 0)
        Removed = false;
    else if (Settings.removeAfterReadings == 0) {
        // Repeated opens with zero keep the first RemovedAt, so they do not restart the back-after
        // clock.
        if (!Removed)
            RemovedAt = SimNowMilliseconds();
        Removed = true; /* pulled before this open */
    }
    // A refused setting or trace is reported before presence is checked, and the session stays 0.
    if (Settings.settingRefused)
        return SimStatusBadSetting;
    if (Settings.traceRefused)
        return SimStatusBadTrace;
    if (!SensorPresent() || !MatchesSensor(resource))
        return SimStatusNoSensor;

    // Reseeding at each open makes every session with the same seed draw the same noise.
    if (Settings.seedGiven)
        SimNoiseSeed(Settings.seed);
    ReadingsDelivered = 0; /* removal counts readings from this open */
    // Without a reset, the channel keeps the settings of earlier sessions.
    if (resetDevice)
        ResetChannel();
    LastHandle = LastHandle == 0 ? FirstHandle : LastHandle + 1;
    *session = LastHandle;
    return SimStatusSuccess;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_revision_query(RsnrpzSession session, char *driverRevision,
                                                          char *firmwareRevision)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_revision_query, {SimReplayIn(session)},
                             {SimReplayOut(driverRevision), SimReplayOut(firmwareRevision)});
    RsnrpzStatus status = CheckSession(session, Channel);
    if (status != SimStatusSuccess)
        return status;
    if (driverRevision == nullptr || firmwareRevision == nullptr)
        return SimStatusNullPointer;
    CopyText(driverRevision, "Simulated NRP-Z driver 1.0");
    CopyText(firmwareRevision, "NRP-Z11 simulated firmware 1.0");
    return SimStatusSuccess;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_error_message(RsnrpzSession session, RsnrpzStatus status,
                                                         char *message)
{
    if (SimReplaying()) {
        /* The replay's own statuses are explained here: no record has them. */
        if (message != nullptr && SimReplayStatusText(status, message))
            return SimStatusSuccess;
        return SimReplayCall(RsnrpzOperation::rsnrpz_error_message, {SimReplayIn(session), SimReplayIn(status)},
                             {SimReplayOut(message)});
    }
    (void)session; /* texts are the same for every session, even none */
    if (message == nullptr)
        return SimStatusNullPointer;
    // Formatted into a local buffer first and then copied, so the caller's buffer receives at most
    // RSNRPZ_TEXT_LENGTH bytes.
    char text[RSNRPZ_TEXT_LENGTH];
    SimStatusText(status, text, sizeof text);
    CopyText(message, text);
    return SimStatusSuccess;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_reset(RsnrpzSession session, int32_t channel)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_chan_reset, {SimReplayIn(session), SimReplayIn(channel)}, {});
    RsnrpzStatus status = CheckSession(session, channel);
    if (status == SimStatusSuccess)
        ResetChannel();
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_mode(RsnrpzSession session, int32_t channel, int32_t mode)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_chan_mode,
                             {SimReplayIn(session), SimReplayIn(channel), SimReplayIn(mode)}, {});
    // Any mode from 0 to 5 is accepted, but only mode 1 lets a fetch through.
    return SetChecked(session, channel, mode, 0, 5, State.mode);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession session, int32_t channel,
                                                                    int32_t bufferSize)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_chan_setContAvBufferSize,
                             {SimReplayIn(session), SimReplayIn(channel), SimReplayIn(bufferSize)}, {});
    return SetChecked(session, channel, bufferSize, 1, MaximumCount, State.bufferSize);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession session, int32_t channel,
                                                            int32_t count)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_trigger_setCount,
                             {SimReplayIn(session), SimReplayIn(channel), SimReplayIn(count)}, {});
    return SetChecked(session, channel, count, 1, MaximumCount, State.triggerCount);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession session, int32_t channel,
                                                          RsnrpzBoolean enabled)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_avg_setEnabled,
                             {SimReplayIn(session), SimReplayIn(channel), SimReplayIn(enabled)}, {});
    RsnrpzStatus status = CheckSession(session, channel);
    if (status == SimStatusSuccess)
        State.averaging = enabled != 0;
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession session, int32_t channel)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_chan_initiate, {SimReplayIn(session), SimReplayIn(channel)}, {});
    RsnrpzStatus status = CheckSession(session, channel);
    if (status != SimStatusSuccess)
        return status;
    // Without a trace, every measurement starts at the set level.
    double levelDbm = Settings.levelDbm;
    State.lost = false;
    if (SimTraceActive()) {
        SimTraceLine line = SimTraceNext();
        // The absent line is used up and measuring is cleared, so a fetch after this failed start
        // finds no measurement started. Removed is not touched.
        if (line.absent) {
            /* Pulled for this reading only: it is back for the next line
             * and the next open, so that a trace drops single readings. */
            State.measuring = false;
            return SimStatusSensorRemoved;
        }
        levelDbm = line.levelDbm;
        State.lost = line.lost; /* until the next start or reset: the plug-in gives up polling first */
    }
    State.measuring = true;
    State.startedAt = SimNowMilliseconds();
    // The level is fixed when the measurement starts, so its values do not follow later changes.
    State.levelDbm = levelDbm;
    return SimStatusSuccess;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession session, int32_t channel,
                                                                      RsnrpzBoolean *complete)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_chan_isMeasurementComplete,
                             {SimReplayIn(session), SimReplayIn(channel)}, {SimReplayOut(complete)});
    RsnrpzStatus status = CheckSession(session, channel);
    if (status != SimStatusSuccess)
        return status;
    if (complete == nullptr)
        return SimStatusNullPointer;
    // Checked before the timing, so a lost measurement never reports complete.
    if (State.lost)
        return SimStatusSensorRemoved;
    *complete = MeasurementComplete() ? 1 : 0;
    return SimStatusSuccess;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_meass_fetchBufferMeasurement(RsnrpzSession session, int32_t channel,
                                                                        int32_t count, double *values,
                                                                        int32_t *readCount)
{
    if (SimReplaying())
        return SimReplayCall(RsnrpzOperation::rsnrpz_meass_fetchBufferMeasurement,
                             {SimReplayIn(session), SimReplayIn(channel), SimReplayIn(count)},
                             {SimReplayOut(readCount), SimReplayOut(values)}, count);
    RsnrpzStatus status = CheckSession(session, channel);
    if (status != SimStatusSuccess)
        return status;
    if (values == nullptr || readCount == nullptr)
        return SimStatusNullPointer;
    // Once the session and the pointers pass, a lost measurement answers SimStatusSensorRemoved
    // before count, mode, start and completion are checked.
    if (State.lost)
        return SimStatusSensorRemoved;
    if (count < 1)
        return SimStatusInvalidArgument;
    if (State.mode != BufferedMode)
        return SimStatusWrongMode;
    if (!State.measuring)
        return SimStatusNotInitiated;
    if (!MeasurementComplete())
        return SimStatusNotComplete;

    // One value per trigger, cut to the caller's count: ten triggers fetched with a count of 4
    // give four values, and the other six are dropped.
    int32_t written = State.triggerCount < count ? State.triggerCount : count;
    for (int32_t i = 0; i < written; ++i)
        values[i] = SimulatedWatts();
    *readCount = written;
    // Clearing measuring makes a second fetch of the same measurement answer
    // SimStatusNotInitiated.
    State.measuring = false;
    // Counted once per fetch, not once per value.
    ++ReadingsDelivered;
    // With removeAfterReadings at 3, the third successful fetch since the open pulls the sensor,
    // and later calls answer SimStatusSensorRemoved until it is back.
    if (Settings.removeAfterReadings >= 0 && ReadingsDelivered >= Settings.removeAfterReadings) {
        Removed = true; /* pulled right after this reading */
        RemovedAt = SimNowMilliseconds();
    }
    return SimStatusSuccess;
}

} // extern "C"
