#include "trace/TraceLog.h"

#include "formats/JsonReader.h"
#include "formats/JsonText.h"
#include "formats/OutputTarget.h"
#include "formats/ReadingFormat.h"
#include "RsnrpzOperations.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

namespace {

/* A copy of RsnrpzOperations.h's list while powermeter_core does not link
 * rsnrpz_interface; the order is the table's. */
#define TRACE_OPERATION_NAME(name, stdcallBytes) #name,
const char *const TraceOperationList[] = {RSNRPZ_OPERATIONS(TRACE_OPERATION_NAME)};
#undef TRACE_OPERATION_NAME

constexpr int TraceOperationCount = static_cast<int>(sizeof TraceOperationList / sizeof TraceOperationList[0]);

int TraceOperationIndex(const std::string &name)
{
    for (int i = 0; i < TraceOperationCount; ++i) {
        if (name == TraceOperationList[i])
            return i;
    }
    return -1;
}

const int TraceInit = TraceOperationIndex("rsnrpz_init");
const int TraceErrorMessage = TraceOperationIndex("rsnrpz_error_message");
const int TraceInitiate = TraceOperationIndex("rsnrpz_chan_initiate");
const int TracePoll = TraceOperationIndex("rsnrpz_chan_isMeasurementComplete");
const int TraceFetch = TraceOperationIndex("rsnrpz_meass_fetchBufferMeasurement");

/* The plug-in gives a reading up after this many failed polls in a row,
 * and after this many polls without completion. */
constexpr int TraceFailedPollsLimit = 3;
constexpr long TracePollLimit = 200;

constexpr std::size_t TraceSlowestShown = 5;

/* Larger whole numbers do not survive a double. */
constexpr double TraceWholeLimit = 9007199254740992.0;

/* Stands for a thread or session the record does not name. */
constexpr long long TraceUnknown = std::numeric_limits<long long>::min();

const double TraceNaN = std::numeric_limits<double>::quiet_NaN();

bool TraceWhole(const JsonValue *value, long long &whole)
{
    if (value == nullptr || !value->isNumber() || std::floor(value->number) != value->number ||
        std::fabs(value->number) > TraceWholeLimit)
        return false;
    whole = static_cast<long long>(value->number);
    return true;
}

/* A member that may be missing: JSON null counts as missing. */
const JsonValue *TraceOptional(const JsonValue &record, const char *name)
{
    const JsonValue *value = record.find(name);
    return value != nullptr && value->isNull() ? nullptr : value;
}

/* A member of "in" or "out": the driver may not have filled it. */
long long TraceMemberWhole(const JsonValue *object, const char *name)
{
    long long whole = TraceUnknown;
    if (object != nullptr && !TraceWhole(object->find(name), whole))
        whole = TraceUnknown;
    return whole;
}

double TraceMedian(std::vector<double> values)
{
    if (values.empty())
        return TraceNaN;
    std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    double upper = values[middle];
    if (values.size() % 2 != 0)
        return upper;
    double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

double TraceMaximum(const std::vector<double> &values)
{
    return values.empty() ? TraceNaN : *std::max_element(values.begin(), values.end());
}

/* The number written in text[at, at + count), or -1 if those are not all
 * digits. */
int TraceDigits(const std::string &text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

/* "2026-12-11T16:21:47.123456Z" as seconds since 1970, or NaN. */
double TraceTimeSeconds(const std::string &time)
{
    int year = TraceDigits(time, 0, 4);
    int month = TraceDigits(time, 5, 2);
    int day = TraceDigits(time, 8, 2);
    int hour = TraceDigits(time, 11, 2);
    int minute = TraceDigits(time, 14, 2);
    int second = TraceDigits(time, 17, 2);
    if (time.size() < 20 || time.compare(4, 1, "-") != 0 || time.compare(7, 1, "-") != 0 || time[10] != 'T' ||
        time[13] != ':' || time[16] != ':' || year < 0 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour < 0 || minute < 0 || second < 0)
        return TraceNaN;
    double fraction = 0.0;
    std::size_t at = 19;
    if (time[at] == '.') {
        double scale = 1.0;
        while (++at < time.size() && time[at] >= '0' && time[at] <= '9') {
            scale /= 10.0;
            fraction += (time[at] - '0') * scale;
        }
    }
    if (at + 1 != time.size() || time[at] != 'Z')
        return TraceNaN;
    // Days since 1970-01-01 of a proleptic Gregorian date.
    long y = year - (month <= 2 ? 1 : 0);
    long era = (y >= 0 ? y : y - 399) / 400;
    long yearOfEra = y - era * 400;
    long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    double days = static_cast<double>(era * 146097 + dayOfEra - 719468);
    return days * 86400.0 + hour * 3600.0 + minute * 60.0 + second + fraction;
}

/* One call, as far as the summary needs it. */
struct TraceCall {
    long line = 0;
    long long seq = 0;
    int operation = 0;
    long long status = 0;
    long long thread = TraceUnknown;
    double startUs = TraceNaN;
    double durationUs = TraceNaN;
    const JsonValue *time = nullptr;
    const JsonValue *in = nullptr;
    const JsonValue *out = nullptr;
    const JsonValue *note = nullptr;
};

/* Checks a record and takes what the summary needs; on failure says why. */
bool TraceCallRead(const JsonValue &record, TraceCall &call, std::string &why)
{
    if (!record.isObject()) {
        why = "not a JSON object";
        return false;
    }
    const JsonValue *op = record.find("op");
    if (op == nullptr) {
        why = "no \"op\"";
        return false;
    }
    call.operation = op->isString() ? TraceOperationIndex(op->text) : -1;
    if (call.operation < 0) {
        why = op->isString() ? "unknown \"op\" " + FormatJsonString(op->text) : "\"op\" is not a string";
        return false;
    }
    const JsonValue *seq = record.find("seq");
    if (seq == nullptr) {
        why = "no \"seq\"";
        return false;
    }
    if (!TraceWhole(seq, call.seq) || call.seq < 1) {
        why = "\"seq\" is not a whole number from 1";
        return false;
    }
    const JsonValue *status = record.find("status");
    if (status == nullptr) {
        why = "no \"status\"";
        return false;
    }
    if (!TraceWhole(status, call.status)) {
        why = "\"status\" is not a whole number";
        return false;
    }
    const JsonValue *thread = TraceOptional(record, "thread");
    if (thread != nullptr && !TraceWhole(thread, call.thread)) {
        why = "\"thread\" is not a whole number";
        return false;
    }
    const char *const numbers[] = {"start_us", "duration_us"};
    double *const targets[] = {&call.startUs, &call.durationUs};
    for (int i = 0; i < 2; ++i) {
        const JsonValue *value = TraceOptional(record, numbers[i]);
        if (value != nullptr && !value->isNumber()) {
            why = std::string("\"") + numbers[i] + "\" is not a number";
            return false;
        }
        if (value != nullptr)
            *targets[i] = value->number;
    }
    call.time = TraceOptional(record, "time");
    call.note = TraceOptional(record, "note");
    call.in = TraceOptional(record, "in");
    call.out = TraceOptional(record, "out");
    const std::pair<const char *, const JsonValue *> strings[] = {{"time", call.time}, {"note", call.note}};
    for (const auto &member : strings) {
        if (member.second != nullptr && !member.second->isString()) {
            why = std::string("\"") + member.first + "\" is not a string";
            return false;
        }
    }
    const std::pair<const char *, const JsonValue *> objects[] = {{"in", call.in}, {"out", call.out}};
    for (const auto &member : objects) {
        if (member.second != nullptr && !member.second->isObject()) {
            why = std::string("\"") + member.first + "\" is not an object";
            return false;
        }
    }
    return true;
}

/* A reading under way on one thread and session. */
struct TraceReading {
    double startUs = TraceNaN;
    long polls = 0;
    int failedPollsInRow = 0;
    bool complete = false;
};

class TraceTally {
public:
    TraceTally() : operations_(static_cast<std::size_t>(TraceOperationCount)) {}

    long calls() const { return calls_; }

    void add(const TraceCall &call)
    {
        ++calls_;
        sequence(call.seq);
        ++threads_[call.thread];
        if (call.time != nullptr) {
            if (firstTime_.empty() || call.time->text < firstTime_)
                firstTime_ = call.time->text;
            if (lastTime_.empty() || call.time->text > lastTime_)
                lastTime_ = call.time->text;
        }
        Operation &operation = operations_[static_cast<std::size_t>(call.operation)];
        ++operation.calls;
        if (!std::isnan(call.durationUs)) {
            operation.durations.push_back(call.durationUs);
            slow(call);
        }
        if (call.status != 0)
            status(call);
        if (call.note != nullptr) {
            Note &note = notes_[call.note->text];
            if (note.count++ == 0)
                note.firstLine = call.line;
        }
        if (call.operation == TraceErrorMessage) {
            long long code = TraceMemberWhole(call.in, "status_code");
            const JsonValue *message = call.out != nullptr ? call.out->find("message") : nullptr;
            if (code != TraceUnknown && message != nullptr && message->isString())
                texts_.emplace(code, message->text);
        }
        if (call.operation == TraceInit) {
            ++opens_;
            if (call.status < 0)
                ++opensFailed_;
        }
        reading(call);
    }

    void finish(TraceSummary &summary)
    {
        endRun();
        summary.calls = calls_;
        summary.firstTime = firstTime_;
        summary.lastTime = lastTime_;
        summary.spanSeconds = firstTime_.empty() ? TraceNaN
                                                 : TraceTimeSeconds(lastTime_) - TraceTimeSeconds(firstTime_);
        summary.runs = runs_;
        summary.lost = lost_;
        summary.gaps = gaps_;
        for (const auto &thread : threads_) {
            TraceThreadSummary entry;
            entry.known = thread.first != TraceUnknown;
            entry.thread = entry.known ? thread.first : 0;
            entry.calls = thread.second;
            summary.threads.push_back(entry);
        }
        for (const Operation &operation : operations_) {
            TraceOperationSummary entry;
            entry.calls = operation.calls;
            entry.errors = operation.errors;
            entry.warnings = operation.warnings;
            entry.medianUs = TraceMedian(operation.durations);
            entry.maximumUs = TraceMaximum(operation.durations);
            summary.operations.push_back(entry);
        }
        for (auto &status : statuses_) {
            auto text = texts_.find(status.first);
            status.second.hasText = text != texts_.end();
            if (status.second.hasText)
                status.second.text = text->second;
            summary.statuses.push_back(status.second);
        }
        std::sort(summary.statuses.begin(), summary.statuses.end(),
                  [](const TraceStatusSummary &a, const TraceStatusSummary &b) {
                      bool aWarning = a.status > 0;
                      bool bWarning = b.status > 0;
                      if (aWarning != bWarning)
                          return bWarning;
                      return a.calls != b.calls ? a.calls > b.calls : a.firstLine < b.firstLine;
                  });
        for (const auto &note : notes_)
            summary.notes.push_back({note.first, note.second.count, note.second.firstLine});
        std::sort(summary.notes.begin(), summary.notes.end(),
                  [](const TraceNoteSummary &a, const TraceNoteSummary &b) { return a.firstLine < b.firstLine; });
        readings_.pollsMedian = TraceMedian(polls_);
        readings_.pollsMaximum = TraceMaximum(polls_);
        readings_.durationMedianUs = TraceMedian(readingDurations_);
        readings_.durationMaximumUs = TraceMaximum(readingDurations_);
        summary.readings = readings_;
        summary.opens = opens_;
        summary.opensFailed = opensFailed_;
        summary.slowest = slowest_;
    }

private:
    struct Operation {
        long calls = 0;
        long errors = 0;
        long warnings = 0;
        std::vector<double> durations;
    };

    struct Note {
        long count = 0;
        long firstLine = 0;
    };

    /* Seq numbers run 1, 2, ... in each process, but threads may write
     * them out of order: a number below the highest one seen either fills
     * a gap or, seen before, starts the next process's records. */
    void sequence(long long seq)
    {
        if (runs_ == 0 || (seq <= highestSeq_ && !fillGap(seq))) {
            endRun();
            ++runs_;
            highestSeq_ = 0;
        }
        if (seq > highestSeq_) {
            if (seq > highestSeq_ + 1)
                missing_.emplace(highestSeq_ + 1, seq - 1);
            highestSeq_ = seq;
        }
    }

    bool fillGap(long long seq)
    {
        auto gap = missing_.upper_bound(seq);
        if (gap == missing_.begin())
            return false;
        --gap;
        if (seq > gap->second)
            return false;
        long long from = gap->first;
        long long to = gap->second;
        missing_.erase(gap);
        if (from < seq)
            missing_.emplace(from, seq - 1);
        if (seq < to)
            missing_.emplace(seq + 1, to);
        return true;
    }

    /* What one process left open ends with it. */
    void endRun()
    {
        for (const auto &gap : missing_) {
            gaps_.push_back({runs_, gap.first, gap.second});
            lost_ += gap.second - gap.first + 1;
        }
        missing_.clear();
        for (const auto &open : readingsOpen_)
            endWithoutFetch(open.second);
        readingsOpen_.clear();
    }

    void status(const TraceCall &call)
    {
        auto found = statuses_.find(call.status);
        if (found == statuses_.end()) {
            TraceStatusSummary entry;
            entry.status = call.status;
            entry.firstLine = call.line;
            entry.callsPerOperation.assign(static_cast<std::size_t>(TraceOperationCount), 0);
            found = statuses_.emplace(call.status, entry).first;
        }
        ++found->second.calls;
        ++found->second.callsPerOperation[static_cast<std::size_t>(call.operation)];
        Operation &operation = operations_[static_cast<std::size_t>(call.operation)];
        if (call.status < 0)
            ++operation.errors;
        else
            ++operation.warnings;
    }

    void slow(const TraceCall &call)
    {
        if (slowest_.size() == TraceSlowestShown && call.durationUs <= slowest_.back().durationUs)
            return;
        TraceSlowCall entry;
        entry.line = call.line;
        entry.seq = call.seq;
        entry.operation = call.operation;
        entry.durationUs = call.durationUs;
        entry.threadKnown = call.thread != TraceUnknown;
        entry.thread = entry.threadKnown ? call.thread : 0;
        entry.status = call.status;
        // Ties keep the earlier call first.
        auto at = std::upper_bound(slowest_.begin(), slowest_.end(), entry,
                                   [](const TraceSlowCall &a, const TraceSlowCall &b) {
                                       return a.durationUs > b.durationUs;
                                   });
        slowest_.insert(at, entry);
        if (slowest_.size() > TraceSlowestShown)
            slowest_.pop_back();
    }

    void reading(const TraceCall &call)
    {
        if (call.operation != TraceInitiate && call.operation != TracePoll && call.operation != TraceFetch)
            return;
        std::pair<long long, long long> key(call.thread, TraceMemberWhole(call.in, "session"));
        auto open = readingsOpen_.find(key);
        if (call.operation == TraceInitiate) {
            if (open != readingsOpen_.end()) {
                endWithoutFetch(open->second);
                readingsOpen_.erase(open);
            }
            if (call.status < 0) {
                ++readings_.count;
                ++readings_.startFailed;
                return;
            }
            TraceReading started;
            started.startUs = call.startUs;
            readingsOpen_.emplace(key, started);
            return;
        }
        // Polls and fetches of a reading whose start is not in the trace
        // tell nothing about it.
        if (open == readingsOpen_.end())
            return;
        TraceReading &under = open->second;
        if (call.operation == TracePoll) {
            ++under.polls;
            under.failedPollsInRow = call.status < 0 ? under.failedPollsInRow + 1 : 0;
            const JsonValue *complete = call.out != nullptr ? call.out->find("complete") : nullptr;
            if (call.status >= 0 && complete != nullptr &&
                ((complete->isNumber() && complete->number != 0.0) ||
                 (complete->kind == JsonValue::Kind::Boolean && complete->boolean)))
                under.complete = true;
            return;
        }
        ++readings_.count;
        ++readings_.fetched;
        if (call.status < 0)
            ++readings_.fetchFailed;
        polls_.push_back(static_cast<double>(under.polls));
        double end = call.startUs + call.durationUs;
        if (!std::isnan(under.startUs) && !std::isnan(end))
            readingDurations_.push_back(end - under.startUs);
        readingsOpen_.erase(open);
    }

    void endWithoutFetch(const TraceReading &reading)
    {
        ++readings_.count;
        if (reading.failedPollsInRow >= TraceFailedPollsLimit)
            ++readings_.pollsFailed;
        else if (!reading.complete && reading.polls >= TracePollLimit)
            ++readings_.timedOut;
        else
            ++readings_.unfinished;
    }

    long calls_ = 0;
    std::string firstTime_;
    std::string lastTime_;
    int runs_ = 0;
    long long highestSeq_ = 0;
    std::map<long long, long long> missing_; /* from -> to, in this run */
    std::vector<TraceGap> gaps_;
    long long lost_ = 0;
    std::map<long long, long> threads_;
    std::vector<Operation> operations_;
    std::map<long long, TraceStatusSummary> statuses_;
    std::map<long long, std::string> texts_; /* the first text for each status */
    std::map<std::string, Note> notes_;
    std::map<std::pair<long long, long long>, TraceReading> readingsOpen_;
    TraceReadingSummary readings_;
    std::vector<double> polls_;
    std::vector<double> readingDurations_;
    long opens_ = 0;
    long opensFailed_ = 0;
    std::vector<TraceSlowCall> slowest_;
};

/* Cuts what arrives into lines and hands each record on. */
class TraceReader {
public:
    explicit TraceReader(std::string name) : name_(std::move(name)) {}

    bool add(const char *data, std::size_t size, std::string &error)
    {
        if (size > 0)
            empty_ = false;
        pending_.append(data, size);
        std::size_t start = 0;
        for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n', start)) {
            if (!line(pending_.substr(start, end - start), false, error))
                return false;
            start = end + 1;
        }
        pending_.erase(0, start);
        return true;
    }

    bool finish(TraceSummary &summary, std::string &error)
    {
        if (!pending_.empty() && !line(pending_, true, error))
            return false;
        if (empty_) {
            error = name_ + " is empty: not a trace";
            return false;
        }
        if (tally_.calls() == 0) {
            error = name_ + " holds no trace records";
            return false;
        }
        summary = TraceSummary();
        summary.file = name_;
        summary.cutLine = cutLine_;
        tally_.finish(summary);
        return true;
    }

private:
    bool line(std::string text, bool last, std::string &error)
    {
        ++lineNumber_;
        if (lineNumber_ == 1 && text.compare(0, 3, "\xef\xbb\xbf") == 0)
            text.erase(0, 3);
        if (text.find_first_not_of(" \t\r") == std::string::npos)
            return true;
        JsonValue record;
        std::string why;
        if (!JsonRead(text, record, why)) {
            // A tracer stopped while writing leaves half a record at the end.
            if (last && tally_.calls() > 0) {
                cutLine_ = lineNumber_;
                return true;
            }
            why = "not a JSON object (" + why + ")";
            return refuse(why, error);
        }
        TraceCall call;
        call.line = lineNumber_;
        if (!TraceCallRead(record, call, why))
            return refuse(why, error);
        tally_.add(call);
        return true;
    }

    bool refuse(const std::string &why, std::string &error) const
    {
        error = name_ + " line " + std::to_string(lineNumber_) + " is not a trace record: " + why;
        return false;
    }

    std::string name_;
    std::string pending_;
    long lineNumber_ = 0;
    bool empty_ = true;
    long cutLine_ = 0;
    TraceTally tally_;
};

} // namespace

const std::vector<std::string> &TraceOperationNames()
{
    static const std::vector<std::string> names(std::begin(TraceOperationList), std::end(TraceOperationList));
    return names;
}

bool TraceLogParse(const std::string &name, const std::string &text, TraceSummary &summary, std::string &error)
{
    TraceReader reader(name);
    return reader.add(text.data(), text.size(), error) && reader.finish(summary, error);
}

bool TraceLogRead(const std::string &path, TraceSummary &summary, std::string &error)
{
    std::FILE *file = OutputOpenForReading(path, error);
    if (file == nullptr)
        return false;
    TraceReader reader(path);
    std::vector<char> buffer(1 << 16);
    bool read = true;
    for (;;) {
        errno = 0;
        std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
        if (got == 0)
            break;
        if (!reader.add(buffer.data(), got, error)) {
            read = false;
            break;
        }
    }
    if (read && std::ferror(file)) {
        error = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
        read = false;
    }
    std::fclose(file);
    return read && reader.finish(summary, error);
}
