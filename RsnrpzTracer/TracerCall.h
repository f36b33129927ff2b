/* One traced call: when it started, whether the real driver took it, and
 * its record, written as it returns, as RsnrpzRecord.h describes it. */
#ifndef POWERMETER_TRACER_TRACER_CALL_H
#define POWERMETER_TRACER_TRACER_CALL_H

#include "TracerClock.h"
#include "RsnrpzRecord.h"
#include "TracerDriver.h"
#include "TracerFields.h"
#include "TracerJson.h"
#include "TracerTrace.h"
#include "rsnrpz.h"

#include <stdint.h>

class TracerCall {
public:
    explicit TracerCall(RsnrpzOperation operation);
    TracerCall(const TracerCall &) = delete;
    TracerCall &operator=(const TracerCall &) = delete;

    /* The real driver, or nullptr while it is not loaded. */
    const TracerDriver *driver() const { return driver_; }

    /* For rsnrpz_init: loads the real driver first if need be. */
    const TracerDriver *load(TracerInitFunction self);

    /* A call with no driver to take it: the tracer's status, and the
     * reason as the record's note. */
    RsnrpzStatus refuse();

    /* The real driver's operation called with the caller's arguments,
     * unchanged; refused without a driver. */
    template <typename Operation, typename... Arguments>
    RsnrpzStatus forward(Operation TracerDriver::*operation, Arguments... arguments)
    {
        return driver_ != nullptr ? (driver_->*operation)(arguments...) : refuse();
    }

    /* rsnrpz_error_message with no driver: the reason is the text, so
     * that the plug-in prints it. Success for the tracer's own status. */
    RsnrpzStatus explain(RsnrpzStatus status, char *message);

    /* Writes the record; inputs and outputs each fill their object. */
    template <typename Inputs, typename Outputs>
    void finish(RsnrpzStatus status, Inputs inputs, Outputs outputs)
    {
        stop();
        TracerTrace trace;
        TracerJson *json = trace.record();
        if (json == nullptr)
            return;
        writeHead(*json, trace.nextSequence());
        json->name(RsnrpzRecordMember::In);
        json->beginObject();
        TracerFields in(*json, operation_, RsnrpzRecordPart::In);
        inputs(in);
        json->endObject();
        json->name(RsnrpzRecordMember::Out);
        json->beginObject();
        TracerFields out(*json, operation_, RsnrpzRecordPart::Out);
        if (outputsWritten_)
            outputs(out);
        json->endObject();
        writeTail(*json, status);
        trace.write();
    }

private:
    void stop();
    void writeHead(TracerJson &json, uint64_t sequence) const;
    void writeTail(TracerJson &json, RsnrpzStatus status) const;

    RsnrpzOperation operation_;
    const TracerDriver *driver_;
    int64_t startMicroseconds_;
    int64_t endMicroseconds_ = 0;
    char time_[TracerUtcTextSize] = {};
    bool outputsWritten_ = true;
    char note_[512] = {};
};

/* For operations without outputs. */
inline void TracerNoOutputs(TracerFields &) {}

#endif /* POWERMETER_TRACER_TRACER_CALL_H */
