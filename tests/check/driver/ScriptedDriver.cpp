/*
 * The scripted driver: the eleven driver operations, answering from the
 * script the check runner left in the shared DriverExchange and logging
 * every call with its arguments. It allocates nothing, so any allocation
 * seen during an entry point belongs to the plug-in.
 */
#include "rsnrpz.h"

#include "DriverExchange.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

/* Negative, so the plug-in reports it, and easy to spot in a log. */
const RsnrpzStatus NoScriptStatus = -999;

// Finds the runner's DriverExchange through the address held in CHECK_EXCHANGE_VARIABLE and caches
// it. Only an accepted exchange is cached, so a lookup that fails is tried again at the next call.
DriverExchange *FindExchange()
{
    static DriverExchange *exchange = nullptr;
    if (exchange != nullptr)
        return exchange;
    // Zero-filled, so the strncpy below, which copies at most 63 bytes, always leaves a
    // terminator.
    char address[64] = {0};
#if defined(_WIN32)
    if (GetEnvironmentVariableA(CHECK_EXCHANGE_VARIABLE, address, sizeof address) == 0)
        return nullptr;
#else
    const char *text = getenv(CHECK_EXCHANGE_VARIABLE);
    if (text == nullptr)
        return nullptr;
    strncpy(address, text, sizeof address - 1);
#endif
    // Read as hexadecimal, so text such as "7ffd1234abcd" becomes that address. Text with no
    // leading hex digits gives 0, which the next line refuses.
    auto *found = reinterpret_cast<DriverExchange *>(static_cast<uintptr_t>(strtoull(address, nullptr, 16)));
    // The magic and size must both match, so that a runner and driver built with different layouts
    // of the exchange never write into each other.
    if (found == nullptr || found->magic != CHECK_EXCHANGE_MAGIC || found->size != sizeof(DriverExchange))
        return nullptr;
    exchange = found;
    return exchange;
}

// Appends one formatted line to the shared log. Lines longer than CheckLogLineLength are cut by
// vsnprintf. Once CheckMaxLogLines lines are taken, each further call only counts a dropped line.
// Without an exchange nothing is recorded.
void Log(const char *format, ...)
{
    DriverExchange *exchange = FindExchange();
    if (exchange == nullptr)
        return;
    if (exchange->logCount >= CheckMaxLogLines) {
        ++exchange->logDropped;
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(exchange->log[exchange->logCount++], CheckLogLineLength, format, arguments);
    va_end(arguments);
}

/* The next answer for an operation, or nullptr when there is no script. */
const CheckAnswer *NextAnswer(CheckOperation operation)
{
    // Each answer serves `repeat` calls before the queue moves on. With A (repeat 2) then B
    // (repeat 1), calls get A, A, B, B, B…, because past the end the last answer keeps coming back
    // without being counted. A repeat of 0 or less still serves one call.
    DriverExchange *exchange = FindExchange();
    if (exchange == nullptr)
        return nullptr;
    CheckAnswerQueue &queue = exchange->queues[operation];
    if (queue.count == 0)
        return nullptr;
    if (queue.next >= queue.count)
        return &queue.answers[queue.count - 1];
    const CheckAnswer *answer = &queue.answers[queue.next];
    if (++queue.usedOfNext >= answer->repeat) {
        ++queue.next;
        queue.usedOfNext = 0;
    }
    return answer;
}

// An empty queue with an exchange present answers success (0). Only a missing exchange answers
// NoScriptStatus.
RsnrpzStatus StatusOf(const CheckAnswer *answer)
{
    if (answer != nullptr)
        return answer->status;
    return FindExchange() != nullptr ? 0 : NoScriptStatus;
}

// Only null or not is logged, so log lines do not change with addresses from run to run.
const char *Pointer(const void *pointer)
{
    return pointer != nullptr ? "ptr" : "NULL";
}

/* A text buffer the plug-in hands over: is all of it cleared? */
const char *TextBuffer(const char *buffer)
{
    // Reads all RSNRPZ_TEXT_LENGTH bytes, so any non-null buffer handed over must be at least that
    // long.
    if (buffer == nullptr)
        return "NULL";
    for (int i = 0; i < RSNRPZ_TEXT_LENGTH; ++i) {
        if (buffer[i] != 0)
            return "dirty";
    }
    return "cleared";
}

// snprintf cuts the text to fit RSNRPZ_TEXT_LENGTH and always terminates it.
void WriteText(char *buffer, const char *text)
{
    if (buffer != nullptr)
        snprintf(buffer, RSNRPZ_TEXT_LENGTH, "%s", text);
}

/* Setter-like operations only log their arguments and answer a status. */
RsnrpzStatus Setting(CheckOperation operation, RsnrpzSession session, int32_t channel, int32_t value)
{
    // The session is logged in hex and the channel and value in decimal, and the same format is
    // used for every operation that goes through here.
    Log("%s(0x%x, %d, %d)", CheckOperationName(operation), (unsigned)session, (int)channel, (int)value);
    return StatusOf(NextAnswer(operation));
}

} // namespace

extern "C" {

// Logs before taking an answer, so the log keeps the order of calls even when answers run out.
RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_init(const char *resource, RsnrpzBoolean identityQuery,
                                                RsnrpzBoolean resetDevice, RsnrpzSession *session)
{
    // A null resource is printed as "(NULL)" rather than passed to %s.
    Log("rsnrpz_init(\"%s\", %u, %u, %s)", resource != nullptr ? resource : "(NULL)", (unsigned)identityQuery,
        (unsigned)resetDevice, Pointer(session));
    const CheckAnswer *answer = NextAnswer(CheckOperation_rsnrpz_init);
    // The session is stored only when the answer asks for it and the plug-in gave somewhere to put
    // it. Otherwise the caller's variable is left as it was.
    if (answer != nullptr && answer->writesSession && session != nullptr)
        *session = answer->session;
    return StatusOf(answer);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_revision_query(RsnrpzSession session, char *driverRevision,
                                                          char *firmwareRevision)
{
    Log("rsnrpz_revision_query(0x%x, %s, %s)", (unsigned)session, TextBuffer(driverRevision),
        TextBuffer(firmwareRevision));
    RsnrpzStatus status = StatusOf(NextAnswer(CheckOperation_rsnrpz_revision_query));
    // With an exchange but no script the status is 0, so the texts are written. Without an
    // exchange it is -999, and both buffers stay untouched.
    if (status >= 0) {
        WriteText(driverRevision, "scripted driver 1.0");
        WriteText(firmwareRevision, "scripted firmware 1.0");
    }
    return status;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_error_message(RsnrpzSession session, RsnrpzStatus status,
                                                         char *message)
{
    Log("rsnrpz_error_message(0x%x, %d, %s)", (unsigned)session, (int)status, TextBuffer(message));
    // The returned status comes from this operation's queue, whatever text is or is not written.
    RsnrpzStatus own = StatusOf(NextAnswer(CheckOperation_rsnrpz_error_message));
    DriverExchange *exchange = FindExchange();
    if (exchange == nullptr || message == nullptr)
        return own;
    // Only the first scripted message for this status that writes text is used. When none matches,
    // the buffer is left as the plug-in passed it.
    for (int i = 0; i < exchange->messageCount; ++i) {
        const CheckMessage &scripted = exchange->messages[i];
        if (scripted.status != status || !scripted.writesText)
            continue;
        /* Never past the plug-in's buffer; a text that does not fit arrives
         * without its terminator. */
        int length = scripted.length < RSNRPZ_TEXT_LENGTH ? scripted.length : RSNRPZ_TEXT_LENGTH;
        memcpy(message, scripted.text, (size_t)length);
        // A scripted length of 10 gets a terminator at message[10]. A length equal to
        // RSNRPZ_TEXT_LENGTH or more fills the buffer and gets none.
        if (length < RSNRPZ_TEXT_LENGTH)
            message[length] = '\0';
        break;
    }
    return own;
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_reset(RsnrpzSession session, int32_t channel)
{
    Log("rsnrpz_chan_reset(0x%x, %d)", (unsigned)session, (int)channel);
    return StatusOf(NextAnswer(CheckOperation_rsnrpz_chan_reset));
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_mode(RsnrpzSession session, int32_t channel, int32_t mode)
{
    return Setting(CheckOperation_rsnrpz_chan_mode, session, channel, mode);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_setContAvBufferSize(RsnrpzSession session, int32_t channel,
                                                                    int32_t bufferSize)
{
    return Setting(CheckOperation_rsnrpz_chan_setContAvBufferSize, session, channel, bufferSize);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_trigger_setCount(RsnrpzSession session, int32_t channel, int32_t count)
{
    return Setting(CheckOperation_rsnrpz_trigger_setCount, session, channel, count);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_avg_setEnabled(RsnrpzSession session, int32_t channel,
                                                          RsnrpzBoolean enabled)
{
    return Setting(CheckOperation_rsnrpz_avg_setEnabled, session, channel, enabled);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_initiate(RsnrpzSession session, int32_t channel)
{
    Log("rsnrpz_chan_initiate(0x%x, %d)", (unsigned)session, (int)channel);
    return StatusOf(NextAnswer(CheckOperation_rsnrpz_chan_initiate));
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_chan_isMeasurementComplete(RsnrpzSession session, int32_t channel,
                                                                      RsnrpzBoolean *complete)
{
    Log("rsnrpz_chan_isMeasurementComplete(0x%x, %d, %s)", (unsigned)session, (int)channel, Pointer(complete));
    const CheckAnswer *answer = NextAnswer(CheckOperation_rsnrpz_chan_isMeasurementComplete);
    // As with the session in rsnrpz_init, the flag is written only when the answer says so and the
    // pointer is not null.
    if (answer != nullptr && answer->writesComplete && complete != nullptr)
        *complete = answer->complete;
    return StatusOf(answer);
}

RSNRPZ_API RsnrpzStatus RSNRPZ_CALL rsnrpz_meass_fetchBufferMeasurement(RsnrpzSession session, int32_t channel,
                                                                        int32_t count, double *values,
                                                                        int32_t *readCount)
{
    /* The count the plug-in preset shows as &<value>. */
    if (readCount != nullptr)
        Log("rsnrpz_meass_fetchBufferMeasurement(0x%x, %d, %d, %s, &%d)", (unsigned)session, (int)channel,
            (int)count, Pointer(values), (int)*readCount);
    else
        Log("rsnrpz_meass_fetchBufferMeasurement(0x%x, %d, %d, %s, NULL)", (unsigned)session, (int)channel,
            (int)count, Pointer(values));
    const CheckAnswer *answer = NextAnswer(CheckOperation_rsnrpz_meass_fetchBufferMeasurement);
    // Without an answer, neither the values nor the count preset by the plug-in are touched.
    if (answer == nullptr)
        return StatusOf(answer);
    if (values != nullptr) {
        // The listed values are copied from index 0, whatever count the plug-in passed.
        int written = answer->valueCount;
        for (int i = 0; i < written; ++i)
            values[i] = answer->values[i];
        if (answer->hasFill) {
            // The fill runs from the last listed value up to readcount, capped at
            // CheckResultCapacity. For example, 3 listed values with readcount 10 put the fill
            // into values[3] to values[9]. A readcount not above valueCount adds nothing.
            int end = answer->readcount < CheckResultCapacity ? answer->readcount : CheckResultCapacity;
            for (int i = written; i < end; ++i)
                values[i] = answer->fill;
        }
    }
    // The count is written even when values is null.
    if (answer->writesReadcount && readCount != nullptr)
        *readCount = answer->readcount;
    // The outputs above are written whatever the status, so a scripted failure can still hand back
    // values and a count.
    return answer->status;
}

} // extern "C"
