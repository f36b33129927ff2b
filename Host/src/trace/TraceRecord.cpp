/*
 * Turns one parsed JSON trace record into a TraceCall. TraceCallRead first gathers the known
 * top-level members in one pass, then checks the required op, seq and status, then the optional
 * members, and finally records whether the record holds what the replay needs for that operation.
 * An operation's number is its place in the driver's own RSNRPZ_OPERATIONS list. Whole numbers are
 * accepted from integer JSON values or from floating ones without a fraction, within the range a
 * double holds exactly. The pointers left in the call point into the record, so the record must
 * outlive the call.
 */
#include "trace/TraceRecord.h"

#include "formats/JsonLine.h"
#include "formats/JsonText.h"
#include "formats/UtcTime.h"
#include "RsnrpzOperations.h"
#include "RsnrpzRecord.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

/* The driver interface's own list, so that the two never differ. */
#define TRACE_OPERATION_NAME(name, stdcallBytes) #name,
// Each entry of the driver's operation list expands to its name as a string literal; the stdcall
// byte count is dropped.
const char *const TraceOperationList[] = {RSNRPZ_OPERATIONS(TRACE_OPERATION_NAME)};
#undef TRACE_OPERATION_NAME

// Keeps the header's TraceOperationCount in step with the driver list, so a change to the list
// stops the build until the count matches.
static_assert(sizeof TraceOperationList / sizeof TraceOperationList[0] == TraceOperationCount,
              "the driver has eleven operations");

// Linear search by exact name. Returns the operation's place in the list, or -1 for any name not
// in it, which callers treat as unknown.
int TraceOperationIndex(const char *name)
{
    for (int i = 0; i < TraceOperationCount; ++i) {
        if (std::strcmp(name, TraceOperationList[i]) == 0)
            return i;
    }
    return -1;
}

/* Larger whole numbers do not survive a double. */
constexpr double TraceWholeLimit = 9007199254740992.0;

// Accepts an integer JSON value, or a floating one with no fraction, whose magnitude is at most
// the limit; on true, whole holds it. For example 12.0 gives 12, while 12.5, a string, null or a
// nullptr member give false.
bool TraceWhole(const rapidjson::Value *value, long long &whole)
{
    if (value == nullptr || !value->IsNumber())
        return false;
    if (value->IsInt64()) {
        whole = value->GetInt64();
        return std::fabs(static_cast<double>(whole)) <= TraceWholeLimit;
    }
    // Values with a fraction or outside the int64 range arrive here. The floor test rejects
    // fractions, and the bound rejects numbers too large to be exact.
    double number = value->GetDouble();
    if (std::floor(number) != number || std::fabs(number) > TraceWholeLimit)
        return false;
    whole = static_cast<long long>(number);
    return true;
}


/* Whether a member of "in" or "out" holds what the record's description
 * says its field is. */
bool TraceFieldFits(const rapidjson::Value &value, RsnrpzRecordKind kind)
{
    long long whole = 0;
    switch (kind) {
    case RsnrpzRecordKind::Text:
        return value.IsString();
    // An array may mix numbers and nulls, and an empty array fits.
    case RsnrpzRecordKind::Values:
        if (!value.IsArray())
            return false;
        for (const rapidjson::Value &item : value.GetArray()) {
            if (!item.IsNumber() && !item.IsNull())
                return false;
        }
        return true;
    case RsnrpzRecordKind::Flag:
    // Flag, Whole and Session fields are all checked as whole numbers.
    case RsnrpzRecordKind::Whole:
    case RsnrpzRecordKind::Session:
        return TraceWhole(&value, whole);
    }
    return false;
}

/* What keeps the replay from answering the call from this record: every
 * input it checks the call against, every output present as the caller
 * would get it. Empty when nothing does. */
std::string TraceUnreplayable(const TraceCall &call)
{
    const auto operation = static_cast<RsnrpzOperation>(call.operation);
    // Walks this operation's field descriptions in table order and returns on the first problem,
    // so at most one reason is reported.
    for (const RsnrpzRecordField &field : RsnrpzRecordFields) {
        if (field.operation != operation)
            continue;
        const bool input = field.part == RsnrpzRecordPart::In;
        const rapidjson::Value *object = input ? call.in : call.out;
        const rapidjson::Value *value = object != nullptr ? JsonMember(*object, field.name) : nullptr;
        auto where = [&] { return std::string("\"") + field.name + "\" in \"" + (input ? "in" : "out") + "\""; };
        // An input that is absent or null, or a missing "in" object, means the replay cannot check
        // the call against it, so this fails at once.
        if (value == nullptr || value->IsNull()) {
            if (input)
                return std::string(TraceOperationList[call.operation]) + " without " + where();
            continue; /* not written: the replay leaves it too */
        }
        // A present value of the wrong kind fails for inputs and outputs alike, such as a Text
        // field holding a number.
        if (!TraceFieldFits(*value, field.kind))
            return where() + " of " + TraceOperationList[call.operation] + " is not what the driver gives";
    }
    return std::string();
}

} // namespace

// Looked up by name during start-up in the list defined earlier in this file. A name absent from
// the list would leave the constant at -1, which matches no call.
const int TraceInit = TraceOperationIndex("rsnrpz_init");
const int TraceErrorMessage = TraceOperationIndex("rsnrpz_error_message");
const int TraceInitiate = TraceOperationIndex("rsnrpz_chan_initiate");
const int TracePoll = TraceOperationIndex("rsnrpz_chan_isMeasurementComplete");
const int TraceFetch = TraceOperationIndex("rsnrpz_meass_fetchBufferMeasurement");

// Out-of-range indexes, including the -1 of an unknown name, give an empty string instead of
// reading past the list.
const char *TraceOperationName(int operation)
{
    return operation >= 0 && operation < TraceOperationCount ? TraceOperationList[operation] : "";
}

// Gives TraceUnknown when object is null, when the member is missing or when it is not a whole
// number. The reset matters because TraceWhole can store an int64 before rejecting it as too
// large.
long long TraceMemberWhole(const rapidjson::Value *object, const char *name)
{
    long long whole = TraceUnknown;
    if (object != nullptr && !TraceWhole(JsonMember(*object, name), whole))
        whole = TraceUnknown;
    return whole;
}

namespace {

/* The members a record may have, found in one pass over it (the first
 * of a name counts). */
struct TraceMembers {
    const rapidjson::Value *op = nullptr;
    const rapidjson::Value *seq = nullptr;
    const rapidjson::Value *status = nullptr;
    const rapidjson::Value *pid = nullptr;
    const rapidjson::Value *thread = nullptr;
    const rapidjson::Value *startUs = nullptr;
    const rapidjson::Value *durationUs = nullptr;
    const rapidjson::Value *time = nullptr;
    const rapidjson::Value *note = nullptr;
    const rapidjson::Value *in = nullptr;
    const rapidjson::Value *out = nullptr;
};

// Names outside the known set, including an empty name whose first char is the terminator, fall to
// the default and are ignored.
void TraceMembersOf(const rapidjson::Value &record, TraceMembers &members)
{
    namespace Member = RsnrpzRecordMember;
    for (auto member = record.MemberBegin(); member != record.MemberEnd(); ++member) {
        const char *name = member->name.GetString();
        auto is = [name](const char *wanted) { return std::strcmp(name, wanted) == 0; };
        const rapidjson::Value **slot = nullptr;
        // The first letter picks the candidates: one comparison for most members.
        switch (name[0]) {
        case 'd': slot = is(Member::DurationUs) ? &members.durationUs : nullptr; break;
        case 'i': slot = is(Member::In) ? &members.in : nullptr; break;
        case 'n': slot = is(Member::Note) ? &members.note : nullptr; break;
        case 'o': slot = is(Member::Op) ? &members.op : is(Member::Out) ? &members.out : nullptr; break;
        case 'p': slot = is(Member::Pid) ? &members.pid : nullptr; break;
        case 's':
            slot = is(Member::Seq)       ? &members.seq
                   : is(Member::Status)  ? &members.status
                   : is(Member::StartUs) ? &members.startUs
                                         : nullptr;
            break;
        case 't': slot = is(Member::Time) ? &members.time : is(Member::Thread) ? &members.thread : nullptr; break;
        default: break;
        }
        // A later duplicate name finds its slot already taken and is dropped.
        if (slot != nullptr && *slot == nullptr)
            *slot = &member->value;
    }
}

/* A member that may be missing: JSON null counts as missing. */
const rapidjson::Value *TraceUnlessNull(const rapidjson::Value *value)
{
    return value != nullptr && value->IsNull() ? nullptr : value;
}

/* The members every call has: what it was, its place in the sequence and
 * its status. */
bool TraceCallReadRequired(const TraceMembers &members, TraceCall &call, std::string &why)
{
    // The checks run in a fixed order, op then seq then status, and stop at the first failure, so
    // why names only the earliest problem. A record lacking both op and seq reports "no \"op\"".
    const rapidjson::Value *op = members.op;
    if (op == nullptr) {
        why = "no \"op\"";
        return false;
    }
    // A non-string op also gets -1. It is then told apart from an unknown name only for the
    // message, which echoes the name through FormatJsonString using its stored length.
    call.operation = op->IsString() ? TraceOperationIndex(op->GetString()) : -1;
    if (call.operation < 0) {
        why = op->IsString() ? "unknown \"op\" " + FormatJsonString(std::string(op->GetString(), op->GetStringLength()))
                             : "\"op\" is not a string";
        return false;
    }
    if (members.seq == nullptr) {
        why = "no \"seq\"";
        return false;
    }
    // Requires seq of 1 or more. A seq of 0 would look like a restart to the tally, whose runs
    // begin from a highest seq of 0.
    if (!TraceWhole(members.seq, call.seq) || call.seq < 1) {
        why = "\"seq\" is not a whole number from 1";
        return false;
    }
    if (members.status == nullptr) {
        why = "no \"status\"";
        return false;
    }
    // Status may be any whole number. The tally counts negative ones as errors and positive ones
    // as warnings.
    if (!TraceWhole(members.status, call.status)) {
        why = "\"status\" is not a whole number";
        return false;
    }
    return true;
}

/* The members a call may lack or have as null; each of the right type
 * when it is there. */
bool TraceCallReadOptional(const TraceMembers &members, TraceCall &call, std::string &why)
{
    // When pid and thread are present and non-null they must be whole numbers. Otherwise process
    // and thread keep TraceUnknown.
    const std::pair<const char *, const rapidjson::Value *> wholes[] = {{"pid", members.pid},
                                                                       {"thread", members.thread}};
    long long *const wholeTargets[] = {&call.process, &call.thread};
    for (int i = 0; i < 2; ++i) {
        const rapidjson::Value *value = TraceUnlessNull(wholes[i].second);
        if (value != nullptr && !TraceWhole(value, *wholeTargets[i])) {
            why = std::string("\"") + wholes[i].first + "\" is not a whole number";
            return false;
        }
    }
    const std::pair<const char *, const rapidjson::Value *> numbers[] = {{"start_us", members.startUs},
                                                                        {"duration_us", members.durationUs}};
    double *const numberTargets[] = {&call.startUs, &call.durationUs};
    // start_us and duration_us may be fractional. When they are absent or null they stay NaN,
    // which the tally tests with isnan.
    for (int i = 0; i < 2; ++i) {
        const rapidjson::Value *value = TraceUnlessNull(numbers[i].second);
        if (value != nullptr && !value->IsNumber()) {
            why = std::string("\"") + numbers[i].first + "\" is not a number";
            return false;
        }
        if (value != nullptr)
            *numberTargets[i] = value->GetDouble();
    }
    // JSON null is folded into nullptr here, so later code tests one condition for "not there".
    call.time = TraceUnlessNull(members.time);
    call.note = TraceUnlessNull(members.note);
    call.in = TraceUnlessNull(members.in);
    call.out = TraceUnlessNull(members.out);
    const std::pair<const char *, const rapidjson::Value *> strings[] = {{"time", call.time}, {"note", call.note}};
    for (const auto &member : strings) {
        if (member.second != nullptr && !member.second->IsString()) {
            why = std::string("\"") + member.first + "\" is not a string";
            return false;
        }
    }
    const std::pair<const char *, const rapidjson::Value *> objects[] = {{"in", call.in}, {"out", call.out}};
    for (const auto &member : objects) {
        if (member.second != nullptr && !member.second->IsObject()) {
            why = std::string("\"") + member.first + "\" is not an object";
            return false;
        }
    }
    return true;
}

} // namespace

// A record that is not an object fails at once. Required members are checked before optional ones,
// and the replay check runs only when both pass. call.line is not set here.
bool TraceCallRead(const rapidjson::Value &record, TraceCall &call, std::string &why)
{
    if (!record.IsObject()) {
        why = "not a JSON object";
        return false;
    }
    TraceMembers members;
    TraceMembersOf(record, members);
    if (!TraceCallReadRequired(members, call, why) || !TraceCallReadOptional(members, call, why))
        return false;
    // A record that cannot be replayed still reads successfully. Its reason is kept only for the
    // tally's replay summary.
    call.unreplayable = TraceUnreplayable(call);
    return true;
}

// Parses through ParseUtc into microseconds since the epoch and scales to seconds, so the fraction
// survives: ".123456Z" contributes 0.123456 s. Gives NaN on parse failure, and the NaN carries
// through any difference taken from it.
double TraceTimeSeconds(const std::string &time)
{
    UtcMicroseconds at;
    if (!ParseUtc(time, at))
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(at.time_since_epoch().count()) / 1e6;
}
