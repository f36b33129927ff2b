/*
 * Answers the eleven driver operations from the caller's bytes, each operation consuming its part
 * of the string in call order, and falls back to defaults once the bytes run out. Bytes and
 * Remaining form one shared cursor that ByteDriverStart sets and every operation advances.
 * rsnrpz_init sets the session that every later call is checked against. rsnrpz_chan_initiate sets
 * the poll count that decides when isMeasurementComplete reports completion. Every operation adds
 * to Current, which a checker reads after an entry point and clears with ByteDriverClearRecord
 * before the next one.
 */
#include "ByteDriver.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Not copied: the bytes are read in place, so the caller's buffer must stay alive until the last
// call; Take and TakeRaw move the pointer and the count together.
const uint8_t *Bytes = nullptr;
size_t Remaining = 0;
// Compared with the session of every call except rsnrpz_init, which overwrites it.
RsnrpzSession ExpectedSession = 0;
int CompletingPoll = 1; // counted from the last initiate; 0: never
int PollsSinceInitiate = 0;
// Holds only the current entry point's counts and results; ByteDriverClearRecord resets it.
ByteDriverRecord Current;

// Aborting turns a call the plug-in must never make into a crash that the fuzzer or test run
// reports at the point of the breach.
[[noreturn]] void Stop(const char *what)
{
    std::fprintf(stderr, "ByteDriver: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

// The per-call fallbacks are what make an empty or used-up string answer as a healthy sensor.
uint8_t Take(uint8_t fallback)
{
    if (Remaining == 0)
        return fallback;
    --Remaining;
    return *Bytes++;
}

// Raw little-endian bytes; the fallback when too few are left.
template <typename Value> Value TakeRaw(Value fallback)
{
    // A short tail is dropped as a whole: with 3 bytes left for an int32 all three are discarded,
    // so every later Take also falls back.
    if (Remaining < sizeof(Value)) {
        Remaining = 0;
        return fallback;
    }
    Value value;
    std::memcpy(&value, Bytes, sizeof value);
    Bytes += sizeof value;
    Remaining -= sizeof value;
    return value;
}

// Mostly success, then the statuses drivers are known for, then anything.
RsnrpzStatus TakeStatus()
{
    // Only the low three bits count: byte 15 gives 7, which like 0 means success. Case 6 reads
    // four more bytes and gives -2 if fewer are left.
    switch (Take(0) % 8) {
    case 1: return -1;
    case 2: return 1; // a warning
    case 3: return INT32_MIN;
    case 4: return INT32_MAX;
    case 5: return static_cast<RsnrpzStatus>(0xBFFF0011u); // a VISA-style error
    case 6: return TakeRaw<int32_t>(-2);
    default: return 0;
    }
}

// Fills `buffer` (room for RSNRPZ_TEXT_LENGTH characters) from the bytes.
void TakeText(char *buffer)
{
    // Length 255 fills all RSNRPZ_TEXT_LENGTH bytes with no terminator; other lengths write that
    // many bytes and leave the rest of the buffer as the caller had it, and the loop also stops
    // early if the bytes run out.
    uint8_t length = Take(0);
    size_t count = length == 255 ? RSNRPZ_TEXT_LENGTH : length;
    for (size_t i = 0; i < count && Remaining > 0; ++i)
        buffer[i] = static_cast<char>(Take(0));
}

void CheckSession(RsnrpzSession session)
{
    if (session != ExpectedSession)
        Stop("an operation got a session that rsnrpz_init did not issue last");
}

void CheckChannel(RsnrpzSession session, int32_t channel)
{
    CheckSession(session);
    if (channel != 1)
        Stop("an operation got a channel other than 1");
}

// Shared by the five configuration operations; a positive status (a warning) is counted but not
// marked as failed.
RsnrpzStatus SetupStep(RsnrpzSession session, int32_t channel)
{
    CheckChannel(session, channel);
    RsnrpzStatus status = TakeStatus();
    ++Current.setupSteps;
    Current.setupStepFailed |= status < 0;
    return status;
}

} // namespace

void ByteDriverStart(const uint8_t *data, size_t size)
{
    Bytes = data;
    Remaining = size;
}

void ByteDriverExpectSession(RsnrpzSession session)
{
    ExpectedSession = session;
}

bool ByteDriverExhausted()
{
    return Remaining == 0;
}

uint8_t ByteDriverTakeByte(uint8_t fallback)
{
    return Take(fallback);
}

// The values array is not cleared either; valuesWritten and texts say how many entries belong to
// the current entry point.
void ByteDriverClearRecord()
{
    // Field by field: the texts are large and only the used ones matter.
    ByteDriverRecord &r = Current;
    r.inits = r.revisionQueries = r.setupSteps = r.initiates = r.polls = r.pauses = r.fetches = 0;
    r.initStatus = r.initiateStatus = r.fetchStatus = 0;
    r.setupStepFailed = r.lastPollFoundComplete = r.readCountWritten = false;
    r.failedPollsInRow = r.valuesWritten = r.texts = 0;
    r.readCount = 0;
}

const ByteDriverRecord &ByteDriverCurrent()
{
    return Current;
}

void ByteDriverCountPause(unsigned milliseconds)
{
    // The 201st pause aborts, one past ByteDriverPollLimit, matching the poll limit in
    // isMeasurementComplete.
    if (milliseconds != 50)
        Stop("a pause other than 50 ms");
    if (++Current.pauses > ByteDriverPollLimit)
        Stop("more than 200 pauses in one entry point: the reading does not give up");
}


extern "C" {

RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *resource, RsnrpzBoolean, RsnrpzBoolean, RsnrpzSession *session)
{
    // Pointers are checked before any byte is consumed, so a null pointer stops the process
    // whatever the input.
    if (resource == nullptr || session == nullptr)
        Stop("rsnrpz_init got a null pointer");
    RsnrpzStatus status = TakeStatus();
    switch (Take(0) % 4) {
    case 0: *session = 7; break;
    case 1: break;
    case 2: *session = 0; break;
    default: *session = TakeRaw<uint32_t>(7); break;
    }
    // Updated even when the returned status is a failure, and in case 1 it takes whatever the
    // caller's variable already held.
    ExpectedSession = *session;
    ++Current.inits;
    Current.initStatus = status;
    return status;
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_revision_query(RsnrpzSession session, char *driverRevision, char *firmwareRevision)
{
    CheckSession(session);
    if (driverRevision == nullptr || firmwareRevision == nullptr)
        Stop("rsnrpz_revision_query got a null pointer");
    ++Current.revisionQueries;
    RsnrpzStatus status = TakeStatus();
    TakeText(driverRevision);
    TakeText(firmwareRevision);
    return status;
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_error_message(RsnrpzSession session, RsnrpzStatus, char *message)
{
    CheckSession(session);
    if (message == nullptr)
        Stop("rsnrpz_error_message got a null pointer");
    // Aborts before writing past the last row of Current.text.
    if (Current.texts == ByteDriverMaxTexts)
        Stop("more failures reported in one entry point than it has driver calls");
    TakeText(message);
    // What the plug-in may print: it cleared the buffer before the call and
    // ends it at the last character whatever the driver wrote.
    char *kept = Current.text[Current.texts++];
    // Keeps at most 255 characters so the copy always ends in a terminator: a full 256-byte text
    // with no zero is kept as its first 255 characters.
    size_t length = strnlen(message, RSNRPZ_TEXT_LENGTH - 1);
    std::memcpy(kept, message, length);
    kept[length] = '\0';
    return TakeStatus();
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_reset(RsnrpzSession session, int32_t channel)
{
    return SetupStep(session, channel);
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_mode(RsnrpzSession session, int32_t channel, int32_t)
{
    return SetupStep(session, channel);
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession session, int32_t channel, int32_t)
{
    return SetupStep(session, channel);
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession session, int32_t channel, int32_t)
{
    return SetupStep(session, channel);
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession session, int32_t channel, RsnrpzBoolean)
{
    return SetupStep(session, channel);
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession session, int32_t channel)
{
    CheckChannel(session, channel);
    RsnrpzStatus status = TakeStatus();
    uint8_t completing = Take(0);
    // Byte c means poll c + 1 completes, so the benchmark's byte 9 completes at the tenth poll;
    // 255 becomes 0, which never completes.
    CompletingPoll = completing == 255 ? 0 : completing + 1;
    PollsSinceInitiate = 0;
    ++Current.initiates;
    Current.initiateStatus = status;
    return status;
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession session, int32_t channel,
                                                           RsnrpzBoolean *complete)
{
    CheckChannel(session, channel);
    if (complete == nullptr)
        Stop("rsnrpz_chan_isMeasurementComplete got a null pointer");
    // Counted before any byte is read, so the limit holds even for an exhausted string.
    if (++Current.polls > ByteDriverPollLimit)
        Stop("more than 200 polls in one reading: the reading does not give up");
    ++PollsSinceInitiate;
    bool due = CompletingPoll > 0 && PollsSinceInitiate >= CompletingPoll;
    RsnrpzStatus status = TakeStatus();
    // Case 2 leaves the caller's value untouched, and the record below still reads it, so a stale
    // nonzero flag counts as complete.
    switch (Take(0) % 4) {
    case 0: *complete = due ? 1 : 0; break;
    case 1: *complete = due ? 0x8000 : 0; break;
    case 2: break;
    default: *complete = 1; break;
    }
    // A successful or warning poll resets the run of failures; the checker reads the run as it
    // stands at the end of the reading.
    Current.failedPollsInRow = status < 0 ? Current.failedPollsInRow + 1 : 0;
    Current.lastPollFoundComplete = status >= 0 && *complete != 0;
    return status;
}

RsnrpzStatus RSNRPZ_CALL rsnrpz_meass_fetchBufferMeasurement(RsnrpzSession session, int32_t channel, int32_t,
                                                             double *values, int32_t *readCount)
{
    CheckChannel(session, channel);
    if (values == nullptr || readCount == nullptr)
        Stop("rsnrpz_meass_fetchBufferMeasurement got a null pointer");
    static const int32_t CountCases[] = {0, -1, 1, 4, 1024, 1025, INT32_MIN, INT32_MAX};
    ByteDriverRecord &r = Current;
    ++r.fetches;
    r.fetchStatus = TakeStatus();

    uint8_t n = Take(4);
    // Byte n gives n % 5 values, for example 7 gives 2; 254 and 255 fill all 1024 slots. Each
    // value goes to both the caller and the record.
    int written = n >= 254 ? ByteDriverResultCapacity : n % 5;
    for (int i = 0; i < written; ++i)
        values[i] = r.values[i] = TakeRaw<double>(1e-3);
    r.valuesWritten = written;

    // Case 1 leaves the caller's count unwritten and marks it so; case 2 uses the next byte mod 8
    // to pick from CountCases.
    r.readCountWritten = true;
    switch (Take(0) % 4) {
    case 0: r.readCount = written; break;
    case 1: r.readCountWritten = false; break;
    case 2: r.readCount = CountCases[Take(0) % 8]; break;
    default: r.readCount = TakeRaw<int32_t>(4); break;
    }
    if (r.readCountWritten)
        *readCount = r.readCount;
    return r.fetchStatus;
}

} // extern "C"
