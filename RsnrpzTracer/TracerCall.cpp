/*
 * Holds the parts of a traced call that don't depend on argument types. The constructor takes the
 * driver and the start time once. refuse and explain copy the loader's reason into note_ under its
 * lock. stop stamps the end time and the UTC text. writeHead and writeTail write the record's
 * members before and after the "in" and "out" objects that finish fills.
 */
#include "TracerCall.h"

#include "RsnrpzTracer.h"

#include <stddef.h>

// The driver is taken once here, so a driver that another thread loads during this call doesn't
// change how this call is forwarded or recorded.
TracerCall::TracerCall(RsnrpzOperation operation)
    : operation_(operation), driver_(TracerDriverCurrent()), startMicroseconds_(TracerClockMicroseconds())
{
}

const TracerDriver *TracerCall::load(TracerInitFunction self)
{
    driver_ = TracerDriverLoad(self);
    return driver_;
}

RsnrpzStatus TracerCall::refuse()
{
    TracerDriverProblem(note_, sizeof note_);
    // The driver never ran, so the caller's output buffers hold nothing from it; finish then
    // writes an empty "out" object.
    outputsWritten_ = false;
    return TracerStatusNoDriver;
}

RsnrpzStatus TracerCall::explain(RsnrpzStatus status, char *message)
{
    TracerDriverProblem(note_, sizeof note_);
    if (message != nullptr) {
        /* Cut to the caller's buffer, which the plug-in prints. */
        size_t length = 0;
        // Copies at most RSNRPZ_TEXT_LENGTH - 1 characters and then the terminator, so a longer
        // reason is cut.
        for (; length + 1 < RSNRPZ_TEXT_LENGTH && note_[length] != '\0'; ++length)
            message[length] = note_[length];
        message[length] = '\0';
    }
    // Asking about the tracer's own status succeeds with its explanation; asking about any other
    // status reports that there is no driver.
    return status == TracerStatusNoDriver ? 0 : TracerStatusNoDriver;
}

void TracerCall::stop()
{
    endMicroseconds_ = TracerClockMicroseconds();
    TracerClockUtcText(TracerClockUtcMicroseconds(), time_);
}

void TracerCall::writeHead(TracerJson &json, uint64_t sequence) const
{
    json.beginObject();
    json.memberText(RsnrpzRecordMember::Time, time_, sizeof time_);
    json.memberUnsigned(RsnrpzRecordMember::Seq, sequence);
    json.memberUnsigned(RsnrpzRecordMember::Pid, TracerClockProcessId());
    json.memberUnsigned(RsnrpzRecordMember::Thread, TracerClockThreadId());
    json.memberText(RsnrpzRecordMember::Op, RsnrpzOperationName(operation_), TracerTextLimit);
}

void TracerCall::writeTail(TracerJson &json, RsnrpzStatus status) const
{
    json.member(RsnrpzRecordMember::Status, status);
    // A note is written only when refuse or explain filled note_.
    if (note_[0] != '\0')
        json.memberText(RsnrpzRecordMember::Note, note_, sizeof note_);
    json.member(RsnrpzRecordMember::StartUs, startMicroseconds_);
    // Measured from construction to stop, so the duration includes the forwarded driver call.
    json.member(RsnrpzRecordMember::DurationUs, endMicroseconds_ - startMicroseconds_);
    json.endObject();
}
