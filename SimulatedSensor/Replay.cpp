/*
 * Replays a recorded trace as the simulated driver's answers. SimReplaying reads the variable that
 * names the recording and, when it names one, opens the file and takes the timing and process
 * choices from the environment. SimReplayCall reads lines one at a time and skips records of other
 * processes. It checks the call's name and inputs against the next record, writes the record's
 * outputs into the caller's buffers and returns the recorded status. All of this works on one
 * ReplayState guarded by a single mutex. The first failure is kept with its text, so every later
 * call returns that status, and SimReplayStatusText can give the detailed text.
 */
#include "Replay.h"

#include "ReplayFile.h"
#include "SimulatedSensor.h"

#include <rapidjson/document.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

/* As powermeter's reader: no record of the tracer's comes near it. */
const size_t LineLimit = size_t{1024} * 1024;

/* Longer names are shown by their end, which names the file, so that the
 * record and what differed still fit in the driver's 256 characters. */
const size_t ShownNameLength = 100;

// The one replay of the process, reached through State() and touched only under Lock; Restart
// resets every field except decided, buffer and record.
struct ReplayState {
    // Set once the environment has been read; after that, SimReplaying rereads it only at an open.
    bool decided = false;
    bool on = false;
    bool recordedTiming = false;
    std::string name;
    std::FILE *file = nullptr;
    long line = 0; /* lines read so far */
    // Set by the process-id variable or by the first record read; after that, ReadRecord skips
    // every record whose process differs.
    bool processChosen = false;
    bool processKnown = false; /* false: records without "pid" */
    long long process = 0;
    long long lastSeq = 0; /* of the record answered last */
    // Line of the last answered record; 0 means nothing was answered yet, which PastTheEnd uses to
    // say the recording held no record.
    long lastLine = 0;
    long long seq = 0; /* of the record under way */
    // Nonzero once Fail has run; SimReplayCall then returns it without reading on, so the replay
    // stays stopped.
    RsnrpzStatus failure = 0;
    char failureText[RSNRPZ_TEXT_LENGTH] = {};
    // Holds the current line and is reused from line to line, so its capacity carries over.
    std::string buffer;
    std::unique_ptr<rapidjson::Document> record; /* the last one read */
};

// Guards the state; SimReplayCall releases it before sleeping, so a recorded wait does not hold up
// other threads.
std::mutex Lock;

ReplayState &State()
{
    // Built on the first call, so the state exists before any caller uses it, whatever the order
    // of static initialisation.
    static ReplayState state;
    return state;
}

std::string ShownName(const std::string &name)
{
    if (name.size() <= ShownNameLength)
        return name;
    // A 150-character name keeps its last 97 characters behind "...", which makes 100.
    return "..." + name.substr(name.size() - (ShownNameLength - 3));
}

/* Stops the replay with status and a text that starts with the file's
 * name; every later call gets the same. */
RsnrpzStatus Fail(ReplayState &state, RsnrpzStatus status, const char *format, ...)
{
    // The caller's detail is cut to the driver's text length first, and the joined text is cut
    // again when it is stored.
    char detail[RSNRPZ_TEXT_LENGTH];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(detail, sizeof detail, format, arguments);
    va_end(arguments);
    // Each format starts with ": " or " line", so the detail reads on directly after the name.
    std::string text = "Replay of " + ShownName(state.name) + detail;
    std::snprintf(state.failureText, sizeof state.failureText, "%s", text.c_str());
    state.failure = status;
    return status;
}

// Case-insensitive on text only, so word must be lower case. "Recorded" matches "recorded"; "rec"
// does not, because the loop stops while word still has characters.
bool SameWord(const char *text, const char *word)
{
    for (; *text != '\0' && *word != '\0'; ++text, ++word)
        if (std::tolower(static_cast<unsigned char>(*text)) != *word)
            return false;
    return *text == *word;
}

/* Says once which of the simulator's other variables the replay ignores. */
void SayIgnored(const std::string &name)
{
    // These are the settings the replay does not use; any of them that is set and not empty is
    // named on stderr.
    const char *const others[] = {SIM_ENV_LEVEL_DBM,    SIM_ENV_NOISE_DB,      SIM_ENV_SEED,
                                  SIM_ENV_ABSENT,       SIM_ENV_REMOVE_AFTER,  SIM_ENV_BACK_AFTER_MS,
                                  SIM_ENV_APERTURE_MS,  SIM_ENV_TRACE};
    std::string ignored;
    for (const char *other : others) {
        const char *value = std::getenv(other);
        if (value != nullptr && *value != '\0')
            ignored += (ignored.empty() ? "" : ", ") + std::string(other);
    }
    if (ignored.empty())
        return;
    // Only Decide calls this, with a non-empty name, so the notice comes once each time a replay
    // starts.
    std::fprintf(stderr, "simulated sensor: replaying %s; %s ignored\n", name.c_str(), ignored.c_str());
    std::fflush(stderr);
}

/* Forgets the replay under way, its file closed. */
void Restart(ReplayState &state)
{
    // Closing here lets Decide reopen the same or another file from its first line.
    if (state.file != nullptr)
        std::fclose(state.file);
    state.file = nullptr;
    state.on = false;
    state.recordedTiming = false;
    state.name.clear();
    state.line = 0;
    state.processChosen = false;
    state.processKnown = false;
    state.process = 0;
    state.lastSeq = 0;
    state.lastLine = 0;
    state.seq = 0;
    state.failure = 0;
    state.failureText[0] = '\0';
}

// Called only when the replay starts or its name changes. An empty name leaves the replay off. A
// failure here returns with on still true, so the process counts as replaying and every call fails
// with that status.
void Decide(ReplayState &state, const std::string &name)
{
    Restart(state);
    state.decided = true;
    if (name.empty())
        return;
    state.name = name;
    state.on = true;
    SayIgnored(state.name);
    // Unset or empty timing means fast, so calls are answered without waiting.
    const char *timing = std::getenv(SIM_ENV_REPLAY_TIMING);
    if (timing != nullptr && *timing != '\0') {
        if (SameWord(timing, "recorded"))
            state.recordedTiming = true;
        else if (!SameWord(timing, "fast")) {
            Fail(state, SimStatusReplayUnusable, ": " SIM_ENV_REPLAY_TIMING "=%.60s is not 'recorded' or 'fast'",
                 timing);
            return;
        }
    }
    const char *process = std::getenv(SIM_ENV_REPLAY_PID);
    if (process != nullptr && *process != '\0') {
        char *end = nullptr;
        long long value = std::strtoll(process, &end, 10);
        // strtoll accepts leading spaces and signs, but checking that the first character is a
        // digit refuses " 5", "+5" and "-1". A trailing character, as in "12x", leaves end not at
        // the terminator.
        if (*end != '\0' || value < 0 || !std::isdigit(static_cast<unsigned char>(*process))) {
            Fail(state, SimStatusReplayUnusable, ": " SIM_ENV_REPLAY_PID "=%.60s is not a process id", process);
            return;
        }
        state.processChosen = true;
        state.processKnown = true;
        state.process = value;
    }
    std::string error;
    // The file is opened only after both variables are accepted, so a bad setting never leaves a
    // file open.
    state.file = SimReplayFileOpen(state.name, error);
    if (state.file == nullptr)
        Fail(state, SimStatusReplayUnusable, ": cannot be read: %s", error.c_str());
}

/* A whole number of JSON; false for anything else. */
bool Whole(const rapidjson::Value *value, long long &whole)
{
    // IsInt64 holds only for integers in range; a number written as 3.0 parses as a double and is
    // refused.
    if (value == nullptr || !value->IsInt64())
        return false;
    whole = value->GetInt64();
    return true;
}

const rapidjson::Value *Member(const rapidjson::Value &object, const char *name)
{
    if (!object.IsObject())
        return nullptr;
    auto found = object.FindMember(name);
    // A member holding null counts as absent.
    return found != object.MemberEnd() && !found->value.IsNull() ? &found->value : nullptr;
}

/* The next line into the buffer, without its line end; ended: there was
 * none; cut: it has no line end. */
bool ReadLine(ReplayState &state, bool &ended, bool &cut)
{
    // Reads byte by byte until a newline or EOF. It returns false after an over-long line or a
    // read error, with the failure stored. ended means nothing was read before EOF; cut means the
    // last line had no newline.
    state.buffer.clear();
    ended = false;
    cut = false;
    int c = 0;
    while ((c = std::getc(state.file)) != EOF && c != '\n') {
        // The check comes before the push, so a line of exactly LineLimit bytes is accepted and
        // only the byte after it fails.
        if (state.buffer.size() == LineLimit) {
            Fail(state, SimStatusReplayUnusable, " line %ld: longer than 1 MiB, not a trace record", state.line + 1);
            return false;
        }
        state.buffer.push_back(static_cast<char>(c));
    }
    if (std::ferror(state.file)) {
        Fail(state, SimStatusReplayUnusable, ": cannot be read after line %ld: %s", state.line,
             std::strerror(errno));
        return false;
    }
    if (c == EOF && state.buffer.empty()) {
        ended = true;
        return true;
    }
    cut = c == EOF;
    // state.line counts only lines actually read, so the messages number lines from 1.
    ++state.line;
    // Strips the carriage return of CRLF line ends; a line holding only "\r" then becomes empty
    // and is skipped as blank.
    if (!state.buffer.empty() && state.buffer.back() == '\r')
        state.buffer.pop_back();
    return true;
}

enum class Next { Record, End, Failed };

/* Reads on to the next record of the replayed process. */
Next ReadRecord(ReplayState &state)
{
    for (;;) {
        bool ended = false;
        bool cut = false;
        if (!ReadLine(state, ended, cut))
            return Next::Failed;
        if (ended)
            return Next::End;
        // Blank lines, or lines of only spaces and tabs, are skipped without parsing.
        if (state.buffer.find_first_not_of(" \t") == std::string::npos)
            continue;
        // A document of its own for each record, so that memory holds one
        // record at most; iterative, so that no line nests deeper than the
        // stack holds.
        state.record = std::make_unique<rapidjson::Document>();
        state.record->Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(
            state.buffer.data(), state.buffer.size());
        // A last line with no newline that fails to parse is reported as cut short; one that
        // parses is used like any other.
        if (state.record->HasParseError() || !state.record->IsObject()) {
            if (cut)
                Fail(state, SimStatusReplayUnusable, " line %ld: cut short in the middle of a record", state.line);
            else
                Fail(state, SimStatusReplayUnusable, " line %ld: not a trace record (not a JSON object)",
                     state.line);
            return Next::Failed;
        }
        long long process = 0;
        // Example: if the first record read has pid 4100, later records with pid 4200, or with no
        // pid, are skipped; if the first has no pid, only records without one are replayed.
        bool processKnown = Whole(Member(*state.record, RsnrpzRecordMember::Pid), process);
        if (!state.processChosen) {
            state.processChosen = true;
            state.processKnown = processKnown;
            state.process = process;
        }
        if (processKnown != state.processKnown || (processKnown && process != state.process))
            continue;
        // seq must be an integer from 1; only increase is required, so gaps such as 3 then 7 are
        // accepted.
        if (!Whole(Member(*state.record, RsnrpzRecordMember::Seq), state.seq) || state.seq < 1) {
            Fail(state, SimStatusReplayUnusable, " line %ld: not a trace record (no \"seq\" from 1)", state.line);
            return Next::Failed;
        }
        if (state.seq <= state.lastSeq)
            return Next::End; /* the process's next run, appended to the same file */
        return Next::Record;
    }
}

// Reached at the file's end or when seq falls back. The Fail it returns stops the replay, so every
// later call gets the same text.
RsnrpzStatus PastTheEnd(ReplayState &state, RsnrpzOperation operation)
{
    const char *name = RsnrpzOperationName(operation);
    // Nothing answered and a known process means no record of that process came before the end;
    // the text names the process so a wrong process-id setting shows.
    if (state.lastLine == 0 && state.processKnown)
        return Fail(state, SimStatusReplayEnded, ": %s called, but the recording holds no record of process %lld",
                    name, state.process);
    if (state.lastLine == 0)
        return Fail(state, SimStatusReplayEnded, ": %s called, but the recording holds no record", name);
    return Fail(state, SimStatusReplayEnded, ": %s called past the end of the recording (line %ld, seq %lld)", name,
                state.lastLine, state.lastSeq);
}

/* Checks the record's inputs against the call's. */
RsnrpzStatus CheckInputs(ReplayState &state, RsnrpzOperation operation,
                         std::initializer_list<SimReplayArgument> inputs)
{
    // Walks the operation's In fields with RsnrpzRecordNextField, in step with the inputs, and
    // stops at whichever ends first. A missing or wrongly typed recorded value makes the record
    // unusable; a different value is a mismatch.
    const char *name = RsnrpzOperationName(operation);
    const rapidjson::Value *in = Member(*state.record, RsnrpzRecordMember::In);
    const SimReplayArgument *argument = inputs.begin();
    for (size_t field = RsnrpzRecordNextField(operation, RsnrpzRecordPart::In, 0);
         field < RsnrpzRecordFieldCount && argument != inputs.end();
         field = RsnrpzRecordNextField(operation, RsnrpzRecordPart::In, field + 1), ++argument) {
        const RsnrpzRecordField &description = RsnrpzRecordFields[field];
        const rapidjson::Value *value = in != nullptr ? Member(*in, description.name) : nullptr;
        if (description.kind == RsnrpzRecordKind::Text) {
            if (value == nullptr || !value->IsString())
                return Fail(state, SimStatusReplayUnusable, " line %ld (seq %lld): %s without the text \"%s\" in \"in\"",
                            state.line, state.seq, name, description.name);
            // A null text is compared as the empty string.
            const char *called = argument->text != nullptr ? argument->text : "";
            if (std::strcmp(called, value->GetString()) != 0)
                return Fail(state, SimStatusReplayMismatch,
                            " line %ld (seq %lld): %s called with %s \"%.40s\", recorded \"%.40s\"", state.line,
                            state.seq, name, description.name, called, value->GetString());
            continue;
        }
        long long recorded = 0;
        if (!Whole(value, recorded))
            return Fail(state, SimStatusReplayUnusable, " line %ld (seq %lld): %s without the number \"%s\" in \"in\"",
                        state.line, state.seq, name, description.name);
        // Flag, Whole and Session inputs are all compared as long long.
        if (recorded != argument->whole)
            return Fail(state, SimStatusReplayMismatch, " line %ld (seq %lld): %s called with %s %lld, recorded %lld",
                        state.line, state.seq, name, description.name, argument->whole, recorded);
    }
    return SimStatusSuccess;
}

/* Writes the record's outputs into the caller's buffers. */
RsnrpzStatus WriteOutputs(ReplayState &state, RsnrpzOperation operation,
                          std::initializer_list<SimReplayArgument> outputs, long long capacity)
{
    // Walks the operation's Out fields in step with the outputs. A field missing from the record,
    // or a null target, leaves the caller's buffer as it was. A field that does not fit fails, but
    // fields written before it, and earlier items of an array, stay written.
    const char *name = RsnrpzOperationName(operation);
    const rapidjson::Value *out = Member(*state.record, RsnrpzRecordMember::Out);
    const SimReplayArgument *argument = outputs.begin();
    for (size_t field = RsnrpzRecordNextField(operation, RsnrpzRecordPart::Out, 0);
         field < RsnrpzRecordFieldCount && argument != outputs.end();
         field = RsnrpzRecordNextField(operation, RsnrpzRecordPart::Out, field + 1), ++argument) {
        const RsnrpzRecordField &description = RsnrpzRecordFields[field];
        const rapidjson::Value *value = out != nullptr ? Member(*out, description.name) : nullptr;
        if (value == nullptr || argument->target == nullptr)
            continue; /* not written then, or no buffer now */
        bool fits = true;
        switch (description.kind) {
        case RsnrpzRecordKind::Flag:
            // Accepted only from 0 to 0xFFFF; a larger or negative value does not fit.
            fits = value->IsUint() && value->GetUint() <= 0xFFFFu;
            if (fits)
                *static_cast<RsnrpzBoolean *>(argument->target) = static_cast<RsnrpzBoolean>(value->GetUint());
            break;
        case RsnrpzRecordKind::Whole:
            fits = value->IsInt();
            if (fits)
                *static_cast<int32_t *>(argument->target) = value->GetInt();
            break;
        case RsnrpzRecordKind::Session:
            fits = value->IsUint();
            if (fits)
                *static_cast<RsnrpzSession *>(argument->target) = value->GetUint();
            break;
        case RsnrpzRecordKind::Text:
            fits = value->IsString();
            if (fits)
                std::snprintf(static_cast<char *>(argument->target), RSNRPZ_TEXT_LENGTH, "%s", value->GetString());
            break;
        case RsnrpzRecordKind::Values: {
            // With capacity 4, an array of 5 fails before anything is written; with the default
            // capacity of 0, any non-empty array fails.
            fits = value->IsArray() && static_cast<long long>(value->Size()) <= capacity;
            double *values = static_cast<double *>(argument->target);
            for (rapidjson::SizeType i = 0; fits && i < value->Size(); ++i) {
                const rapidjson::Value &item = (*value)[i];
                fits = item.IsNumber() || item.IsNull();
                if (fits)
                    values[i] = item.IsNull() ? std::numeric_limits<double>::quiet_NaN() : item.GetDouble();
            }
            break;
        }
        }
        if (!fits)
            return Fail(state, SimStatusReplayUnusable, " line %ld (seq %lld): %s's \"%s\" in \"out\" does not fit",
                        state.line, state.seq, name, description.name);
    }
    return SimStatusSuccess;
}

// Checks in a fixed order: a record exists, it has op and status, the operation name matches, the
// inputs match, and the outputs fit. Only when all pass does it mark the record answered, set the
// wait and return the recorded status.
RsnrpzStatus Answer(ReplayState &state, RsnrpzOperation operation, std::initializer_list<SimReplayArgument> inputs,
                    std::initializer_list<SimReplayArgument> outputs, long long capacity, double &waitUs)
{
    Next next = ReadRecord(state);
    if (next == Next::Failed)
        return state.failure;
    if (next == Next::End)
        return PastTheEnd(state, operation);
    const rapidjson::Value *op = Member(*state.record, RsnrpzRecordMember::Op);
    long long status = 0;
    if (op == nullptr || !op->IsString() || !Whole(Member(*state.record, RsnrpzRecordMember::Status), status))
        return Fail(state, SimStatusReplayUnusable, " line %ld (seq %lld): not a trace record (no \"op\" or \"status\")",
                    state.line, state.seq);
    const char *name = RsnrpzOperationName(operation);
    if (std::strcmp(op->GetString(), name) != 0)
        return Fail(state, SimStatusReplayMismatch, " line %ld (seq %lld): %s called, %.60s recorded", state.line,
                    state.seq, name, op->GetString());
    RsnrpzStatus checked = CheckInputs(state, operation, inputs);
    if (checked != SimStatusSuccess)
        return checked;
    RsnrpzStatus written = WriteOutputs(state, operation, outputs, capacity);
    if (written != SimStatusSuccess)
        return written;
    // Updated only after the outputs are written, so PastTheEnd names the last record that was
    // fully answered.
    state.lastSeq = state.seq;
    state.lastLine = state.line;
    const rapidjson::Value *duration = Member(*state.record, RsnrpzRecordMember::DurationUs);
    // The wait is set only for recorded timing and a positive numeric duration; otherwise it stays
    // 0 and the call returns at once.
    if (state.recordedTiming && duration != nullptr && duration->IsNumber() && duration->GetDouble() > 0.0)
        waitUs = duration->GetDouble();
    return static_cast<RsnrpzStatus>(status);
}

} // namespace

// Outside an open, the first decision is kept. At an open, the variable is read again: the same
// name carries on from where the file was, and a new name, or none, starts over.
bool SimReplaying(bool atOpen)
{
    std::lock_guard<std::mutex> guard(Lock);
    ReplayState &state = State();
    if (state.decided && !atOpen)
        return state.on;
    try {
        std::string name;
        if (!SimReplayFileNamed(SIM_ENV_REPLAY, name))
            name.clear();
        if (!state.decided || name != state.name)
            Decide(state, name);
    } catch (const std::exception &) {
        // An exception from string handling here becomes a stored failure, so the caller gets a
        // status rather than a throw.
        Fail(state, SimStatusReplayUnusable, ": out of memory");
    }
    return state.on;
}

// A stored failure is returned without reading. Otherwise Answer runs under the lock, and any
// recorded duration is slept after the lock is released.
RsnrpzStatus SimReplayCall(RsnrpzOperation operation, std::initializer_list<SimReplayArgument> inputs,
                           std::initializer_list<SimReplayArgument> outputs, long long capacity)
{
    double waitUs = 0.0;
    RsnrpzStatus status = SimStatusSuccess;
    {
        std::lock_guard<std::mutex> guard(Lock);
        ReplayState &state = State();
        if (state.failure != 0)
            return state.failure;
        try {
            status = Answer(state, operation, inputs, outputs, capacity, waitUs);
        } catch (const std::exception &) {
            /* Nothing may leave a function of a C interface. */
            status = Fail(state, SimStatusReplayUnusable, " line %ld: out of memory", state.line);
        }
    }
    if (waitUs > 0.0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(waitUs)));
    return status;
}

// The stored detailed text is used only when status is the stored failure; other replay statuses
// get a general text. message must hold RSNRPZ_TEXT_LENGTH characters.
bool SimReplayStatusText(RsnrpzStatus status, char *message)
{
    const char *text = nullptr;
    switch (status) {
    case SimStatusReplayMismatch:
        text = "Replay: the call is not the one recorded";
        break;
    case SimStatusReplayEnded:
        text = "Replay: a call past the end of the recording";
        break;
    case SimStatusReplayUnusable:
        text = "Replay: the recording cannot be used";
        break;
    default:
        return false;
    }
    // The lock is taken only after the switch, since statuses outside the replay's own need no
    // state.
    std::lock_guard<std::mutex> guard(Lock);
    const ReplayState &state = State();
    std::snprintf(message, RSNRPZ_TEXT_LENGTH, "%s", status == state.failure ? state.failureText : text);
    return true;
}
