/*
 * RsnrpzRecord.h - the one description of a driver trace's record: the
 * members every record has, and what each operation records of its
 * arguments, its inputs under "in" and what it wrote back under "out".
 * The tracer writes its records from it, the simulated sensor's replay and
 * powermeter's trace read them by it, so the three never differ.
 *
 * RSNRPZ_RECORD_FIELDS(X) expands X(operation, part, name, kind) once per
 * field, in the order the tracer writes them. part is In or Out; kind says
 * what the argument is:
 *   Flag     an RsnrpzBoolean, written as a number
 *   Whole    an int32_t
 *   Session  an RsnrpzSession
 *   Text     a text in a buffer of RSNRPZ_TEXT_LENGTH, written up to its NUL
 *   Values   the fetched powers in watts: an array of the first read_count
 *            values, null for one that is not finite
 */
#ifndef POWERMETER_DRIVER_RSNRPZ_RECORD_H
#define POWERMETER_DRIVER_RSNRPZ_RECORD_H

#include "RsnrpzOperations.h"

#include <stddef.h>

#define RSNRPZ_RECORD_FIELDS(X)                                          \
    X(rsnrpz_init, In, resource, Text)                                   \
    X(rsnrpz_init, In, id_query, Flag)                                   \
    X(rsnrpz_init, In, reset, Flag)                                      \
    X(rsnrpz_init, Out, session, Session)                                \
    X(rsnrpz_revision_query, In, session, Session)                       \
    X(rsnrpz_revision_query, Out, driver_revision, Text)                 \
    X(rsnrpz_revision_query, Out, firmware_revision, Text)               \
    X(rsnrpz_error_message, In, session, Session)                        \
    X(rsnrpz_error_message, In, status_code, Whole)                      \
    X(rsnrpz_error_message, Out, message, Text)                          \
    X(rsnrpz_chan_reset, In, session, Session)                           \
    X(rsnrpz_chan_reset, In, channel, Whole)                             \
    X(rsnrpz_chan_mode, In, session, Session)                            \
    X(rsnrpz_chan_mode, In, channel, Whole)                              \
    X(rsnrpz_chan_mode, In, mode, Whole)                                 \
    X(rsnrpz_chan_setContAvBufferSize, In, session, Session)             \
    X(rsnrpz_chan_setContAvBufferSize, In, channel, Whole)               \
    X(rsnrpz_chan_setContAvBufferSize, In, buffer_size, Whole)           \
    X(rsnrpz_trigger_setCount, In, session, Session)                     \
    X(rsnrpz_trigger_setCount, In, channel, Whole)                       \
    X(rsnrpz_trigger_setCount, In, count, Whole)                         \
    X(rsnrpz_avg_setEnabled, In, session, Session)                       \
    X(rsnrpz_avg_setEnabled, In, channel, Whole)                         \
    X(rsnrpz_avg_setEnabled, In, enabled, Flag)                          \
    X(rsnrpz_chan_initiate, In, session, Session)                        \
    X(rsnrpz_chan_initiate, In, channel, Whole)                          \
    X(rsnrpz_chan_isMeasurementComplete, In, session, Session)           \
    X(rsnrpz_chan_isMeasurementComplete, In, channel, Whole)             \
    X(rsnrpz_chan_isMeasurementComplete, Out, complete, Flag)            \
    X(rsnrpz_meass_fetchBufferMeasurement, In, session, Session)         \
    X(rsnrpz_meass_fetchBufferMeasurement, In, channel, Whole)           \
    X(rsnrpz_meass_fetchBufferMeasurement, In, count, Whole)             \
    X(rsnrpz_meass_fetchBufferMeasurement, Out, read_count, Whole)       \
    X(rsnrpz_meass_fetchBufferMeasurement, Out, values, Values)

#ifdef __cplusplus

/* The operations by their place in RSNRPZ_OPERATIONS. */
enum class RsnrpzOperation {
#define RSNRPZ_RECORD_OPERATION(name, stdcallBytes) name,
    RSNRPZ_OPERATIONS(RSNRPZ_RECORD_OPERATION)
#undef RSNRPZ_RECORD_OPERATION
};

constexpr int RsnrpzOperationCount = 0
#define RSNRPZ_RECORD_COUNT(name, stdcallBytes) +1
    RSNRPZ_OPERATIONS(RSNRPZ_RECORD_COUNT)
#undef RSNRPZ_RECORD_COUNT
    ;

constexpr const char *RsnrpzOperationNames[] = {
#define RSNRPZ_RECORD_NAME(name, stdcallBytes) #name,
    RSNRPZ_OPERATIONS(RSNRPZ_RECORD_NAME)
#undef RSNRPZ_RECORD_NAME
};

constexpr const char *RsnrpzOperationName(RsnrpzOperation operation)
{
    return RsnrpzOperationNames[static_cast<int>(operation)];
}

/* The members of every record, beside "in" and "out":
 * {"time":...,"seq":...,"pid":...,"thread":...,"op":...,"in":{...},
 *  "out":{...},"status":...[,"note":...],"start_us":...,"duration_us":...}
 * "out" is empty when nothing wrote the outputs (a call the tracer refused);
 * an output the caller passed no buffer for is left out. */
namespace RsnrpzRecordMember {
constexpr const char *Time = "time";         /* when the call returned, ISO 8601 UTC */
constexpr const char *Seq = "seq";           /* 1, 2, ... in each process */
constexpr const char *Pid = "pid";           /* the calling process */
constexpr const char *Thread = "thread";     /* the calling thread */
constexpr const char *Op = "op";             /* the operation's name */
constexpr const char *In = "in";             /* the inputs */
constexpr const char *Out = "out";           /* the outputs */
constexpr const char *Status = "status";     /* what the operation returned */
constexpr const char *Note = "note";         /* why the tracer refused the call */
constexpr const char *StartUs = "start_us";  /* microseconds from the tracer's first call */
constexpr const char *DurationUs = "duration_us";
} // namespace RsnrpzRecordMember

enum class RsnrpzRecordPart { In, Out };
enum class RsnrpzRecordKind { Flag, Whole, Session, Text, Values };

struct RsnrpzRecordField {
    RsnrpzOperation operation;
    RsnrpzRecordPart part;
    const char *name;
    RsnrpzRecordKind kind;
};

constexpr RsnrpzRecordField RsnrpzRecordFields[] = {
#define RSNRPZ_RECORD_FIELD(operation, part, name, kind) \
    {RsnrpzOperation::operation, RsnrpzRecordPart::part, #name, RsnrpzRecordKind::kind},
    RSNRPZ_RECORD_FIELDS(RSNRPZ_RECORD_FIELD)
#undef RSNRPZ_RECORD_FIELD
};

constexpr size_t RsnrpzRecordFieldCount = sizeof RsnrpzRecordFields / sizeof RsnrpzRecordFields[0];

/* The index of the next field of operation's part from index `from` on, or
 * RsnrpzRecordFieldCount when there is none. */
constexpr size_t RsnrpzRecordNextField(RsnrpzOperation operation, RsnrpzRecordPart part, size_t from)
{
    for (size_t i = from; i < RsnrpzRecordFieldCount; ++i)
        if (RsnrpzRecordFields[i].operation == operation && RsnrpzRecordFields[i].part == part)
            return i;
    return RsnrpzRecordFieldCount;
}

#endif /* __cplusplus */

#endif /* POWERMETER_DRIVER_RSNRPZ_RECORD_H */
