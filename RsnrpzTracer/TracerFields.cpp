/*
 * Fills the "in" or "out" object by walking the operation's fields in the record description. Each
 * writer call claims the current field only when its kind matches, then moves at_ to the next
 * field of the same part. A null output still uses up its field, so the fields after it keep their
 * names.
 */
#include "TracerFields.h"

TracerFields::TracerFields(TracerJson &json, RsnrpzOperation operation, RsnrpzRecordPart part)
    : json_(json), operation_(operation), part_(part), at_(RsnrpzRecordNextField(operation, part, 0))
{
}

bool TracerFields::next(RsnrpzRecordKind kind, bool present)
{
    // At the end of the fields, or on a kind mismatch, at_ stays where it is and nothing is
    // written.
    if (at_ >= RsnrpzRecordFieldCount || RsnrpzRecordFields[at_].kind != kind)
        return false;
    const char *name = RsnrpzRecordFields[at_].name;
    // Moves on even when the value is absent, so the next call is matched against the next field.
    at_ = RsnrpzRecordNextField(operation_, part_, at_ + 1);
    if (present)
        json_.name(name);
    return present;
}

void TracerFields::flag(RsnrpzBoolean value)
{
    if (next(RsnrpzRecordKind::Flag, true))
        json_.integer(value);
}

void TracerFields::whole(int32_t value)
{
    if (next(RsnrpzRecordKind::Whole, true))
        json_.integer(value);
}

void TracerFields::session(RsnrpzSession value)
{
    if (next(RsnrpzRecordKind::Session, true))
        json_.unsignedInteger(value);
}

void TracerFields::text(const char *value)
{
    if (next(RsnrpzRecordKind::Text, true))
        json_.text(value, TracerTextLimit);
}

void TracerFields::flag(const RsnrpzBoolean *value)
{
    if (next(RsnrpzRecordKind::Flag, value != nullptr))
        json_.integer(*value);
}

void TracerFields::whole(const int32_t *value)
{
    if (next(RsnrpzRecordKind::Whole, value != nullptr))
        json_.integer(*value);
}

void TracerFields::session(const RsnrpzSession *value)
{
    if (next(RsnrpzRecordKind::Session, value != nullptr))
        json_.unsignedInteger(*value);
}

void TracerFields::outputText(const char *value)
{
    if (next(RsnrpzRecordKind::Text, value != nullptr))
        json_.text(value, TracerTextLimit);
}

void TracerFields::values(int32_t count, const double *values, const int32_t *readCount)
{
    if (!next(RsnrpzRecordKind::Values, values != nullptr))
        return;
    json_.beginArray();
    // readCount is checked against count and the limit before values is read, so only slots within
    // these bounds are read.
    if (readCount != nullptr && *readCount >= 0 && *readCount <= count && *readCount <= TracerValuesLimit)
        for (int32_t i = 0; i < *readCount; ++i)
            json_.number(values[i]);
    json_.endArray();
}

void TracerJsonFetchOutputs(TracerJson &json, int32_t count, const double *values, const int32_t *readCount)
{
    // Writes the same outputs that the fetch operation records, in the same order.
    TracerFields out(json, RsnrpzOperation::rsnrpz_meass_fetchBufferMeasurement, RsnrpzRecordPart::Out);
    out.whole(readCount);
    out.values(count, values, readCount);
}
