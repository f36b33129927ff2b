#include "trace/TraceRecord.h"

#include "formats/JsonLine.h"
#include "formats/ReadingFormat.h"
#include "formats/UtcText.h"
#include "RsnrpzOperations.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

/* The driver interface's own list, so that the two never differ. */
#define TRACE_OPERATION_NAME(name, stdcallBytes) #name,
const char *const TraceOperationList[] = {RSNRPZ_OPERATIONS(TRACE_OPERATION_NAME)};
#undef TRACE_OPERATION_NAME

static_assert(sizeof TraceOperationList / sizeof TraceOperationList[0] == TraceOperationCount,
              "the driver has eleven operations");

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

bool TraceWhole(const rapidjson::Value *value, long long &whole)
{
    if (value == nullptr || !value->IsNumber())
        return false;
    if (value->IsInt64()) {
        whole = value->GetInt64();
        return std::fabs(static_cast<double>(whole)) <= TraceWholeLimit;
    }
    double number = value->GetDouble();
    if (std::floor(number) != number || std::fabs(number) > TraceWholeLimit)
        return false;
    whole = static_cast<long long>(number);
    return true;
}

/* A member that may be missing: JSON null counts as missing. */
const rapidjson::Value *TraceOptional(const rapidjson::Value &record, const char *name)
{
    const rapidjson::Value *value = JsonMember(record, name);
    return value != nullptr && value->IsNull() ? nullptr : value;
}

} // namespace

const int TraceInit = TraceOperationIndex("rsnrpz_init");
const int TraceErrorMessage = TraceOperationIndex("rsnrpz_error_message");
const int TraceInitiate = TraceOperationIndex("rsnrpz_chan_initiate");
const int TracePoll = TraceOperationIndex("rsnrpz_chan_isMeasurementComplete");
const int TraceFetch = TraceOperationIndex("rsnrpz_meass_fetchBufferMeasurement");

const char *TraceOperationName(int operation)
{
    return operation >= 0 && operation < TraceOperationCount ? TraceOperationList[operation] : "";
}

long long TraceMemberWhole(const rapidjson::Value *object, const char *name)
{
    long long whole = TraceUnknown;
    if (object != nullptr && !TraceWhole(JsonMember(*object, name), whole))
        whole = TraceUnknown;
    return whole;
}

bool TraceCallRead(const rapidjson::Value &record, TraceCall &call, std::string &why)
{
    if (!record.IsObject()) {
        why = "not a JSON object";
        return false;
    }
    const rapidjson::Value *op = JsonMember(record, "op");
    if (op == nullptr) {
        why = "no \"op\"";
        return false;
    }
    call.operation = op->IsString() ? TraceOperationIndex(op->GetString()) : -1;
    if (call.operation < 0) {
        why = op->IsString() ? "unknown \"op\" " + FormatJsonString(std::string(op->GetString(), op->GetStringLength()))
                             : "\"op\" is not a string";
        return false;
    }
    const rapidjson::Value *seq = JsonMember(record, "seq");
    if (seq == nullptr) {
        why = "no \"seq\"";
        return false;
    }
    if (!TraceWhole(seq, call.seq) || call.seq < 1) {
        why = "\"seq\" is not a whole number from 1";
        return false;
    }
    const rapidjson::Value *status = JsonMember(record, "status");
    if (status == nullptr) {
        why = "no \"status\"";
        return false;
    }
    if (!TraceWhole(status, call.status)) {
        why = "\"status\" is not a whole number";
        return false;
    }
    const std::pair<const char *, long long *> wholes[] = {{"pid", &call.process}, {"thread", &call.thread}};
    for (const auto &member : wholes) {
        const rapidjson::Value *value = TraceOptional(record, member.first);
        if (value != nullptr && !TraceWhole(value, *member.second)) {
            why = std::string("\"") + member.first + "\" is not a whole number";
            return false;
        }
    }
    const std::pair<const char *, double *> numbers[] = {{"start_us", &call.startUs}, {"duration_us", &call.durationUs}};
    for (const auto &member : numbers) {
        const rapidjson::Value *value = TraceOptional(record, member.first);
        if (value != nullptr && !value->IsNumber()) {
            why = std::string("\"") + member.first + "\" is not a number";
            return false;
        }
        if (value != nullptr)
            *member.second = value->GetDouble();
    }
    call.time = TraceOptional(record, "time");
    call.note = TraceOptional(record, "note");
    call.in = TraceOptional(record, "in");
    call.out = TraceOptional(record, "out");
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

double TraceTimeSeconds(const std::string &time)
{
    return UtcTextSeconds(time.data(), time.size());
}
