/* The "in" or "out" object of one operation's record, its members named by
 * the record's description (RsnrpzRecord.h): each call writes the next
 * field of the operation's part, so the tracer cannot name a field the
 * readers of the trace do not know. */
#ifndef POWERMETER_TRACER_TRACER_FIELDS_H
#define POWERMETER_TRACER_TRACER_FIELDS_H

#include "RsnrpzRecord.h"
#include "TracerJson.h"
#include "rsnrpz.h"

#include <stddef.h>
#include <stdint.h>

class TracerFields {
public:
    TracerFields(TracerJson &json, RsnrpzOperation operation, RsnrpzRecordPart part);

    /* Inputs, as the caller passed them. */
    void flag(RsnrpzBoolean value);
    void whole(int32_t value);
    void session(RsnrpzSession value);
    void text(const char *value);

    /* Outputs, as the caller finds them; a null pointer (no buffer given)
     * leaves the field out. */
    void flag(const RsnrpzBoolean *value);
    void whole(const int32_t *value);
    void session(const RsnrpzSession *value);
    void outputText(const char *value);
    /* The first read_count values when 0 <= read_count <= count and
     * read_count <= TracerValuesLimit, else []; [] without a read count. */
    void values(int32_t count, const double *values, const int32_t *readCount);

private:
    /* Names the next field and moves past it; false (and nothing written)
     * when the description has no further field of this kind. */
    bool next(RsnrpzRecordKind kind, bool present);

    TracerJson &json_;
    RsnrpzOperation operation_;
    RsnrpzRecordPart part_;
    size_t at_;
};

/* The inputs most operations start with. */
inline void TracerSessionChannel(TracerFields &in, RsnrpzSession session, int32_t channel)
{
    in.session(session);
    in.whole(channel);
}

/* The fetch's outputs: "read_count", then "values". */
void TracerJsonFetchOutputs(TracerJson &json, int32_t count, const double *values, const int32_t *readCount);

#endif /* POWERMETER_TRACER_TRACER_FIELDS_H */
