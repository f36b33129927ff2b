#include "TracerCall.h"

#include "RsnrpzTracer.h"

#include <stddef.h>

TracerCall::TracerCall(const char *operation)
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
    outputsWritten_ = false;
    return TracerStatusNoDriver;
}

RsnrpzStatus TracerCall::explain(RsnrpzStatus status, char *message)
{
    TracerDriverProblem(note_, sizeof note_);
    if (message != nullptr) {
        /* Cut to the caller's buffer, which the plug-in prints. */
        size_t length = 0;
        for (; length + 1 < RSNRPZ_TEXT_LENGTH && note_[length] != '\0'; ++length)
            message[length] = note_[length];
        message[length] = '\0';
    }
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
    json.memberText("time", time_, sizeof time_);
    json.memberUnsigned("seq", sequence);
    json.memberUnsigned("pid", TracerClockProcessId());
    json.memberUnsigned("thread", TracerClockThreadId());
    json.memberText("op", operation_, TracerTextLimit);
}

void TracerCall::writeTail(TracerJson &json, RsnrpzStatus status) const
{
    json.member("status", status);
    if (note_[0] != '\0')
        json.memberText("note", note_, sizeof note_);
    json.member("start_us", startMicroseconds_);
    json.member("duration_us", endMicroseconds_ - startMicroseconds_);
    json.endObject();
}
