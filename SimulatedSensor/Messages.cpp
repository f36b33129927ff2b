/*
 * Turns simulator status codes into text. SimNoteTraceProblem formats why a level trace was
 * refused into one static buffer, which SimStatusKnownText hands out for SimStatusBadTrace, so
 * that text stays until the next refusal. SimStatusText copies whichever text applies into the
 * caller's buffer, or formats the code in hex when no text is known.
 */
#include "LevelTrace.h"
#include "SensorModel.h"
#include "SimulatedSensor.h"
#include "rsnrpz.h"

#include <cstdio>
#include <cstring>

namespace {

/* Why the last open refused the level trace. */
char TraceProblemText[RSNRPZ_TEXT_LENGTH] = "The level trace RSNRPZ_SIM_TRACE names was refused";

/* Longer paths are shown by their end, which names the file, so that the
 * line and the fault still fit in the text. */
const size_t ShownPathLength = 120;

} // namespace

void SimNoteTraceProblem(const char *path, const SimTraceFile &file)
{
    size_t length = std::strlen(path);
    const char *cut = length > ShownPathLength ? "..." : "";
    // Example: a 200-character path is shown from path + 83, its last 117 characters after "...",
    // which makes 120 in all.
    const char *shown = length > ShownPathLength ? path + length - (ShownPathLength - 3) : path;
    char *text = TraceProblemText;
    const size_t size = sizeof TraceProblemText;
    // snprintf stops at the buffer's size, so a long detail cuts the text short but never writes
    // past it. SimTraceFine leaves the text kept before as it was.
    switch (file.problem) {
    case SimTraceUnreadable:
        std::snprintf(text, size, "Level trace %s%s: cannot be read: %s", cut, shown, file.detail.c_str());
        break;
    case SimTraceNotALevel:
        std::snprintf(text, size, "Level trace %s%s line %ld: not a level in dBm, 'absent' or 'lost': %s", cut, shown,
                      file.line, file.detail.c_str());
        break;
    case SimTraceNoLevel:
        std::snprintf(text, size, "Level trace %s%s: no level in dBm on any line", cut, shown);
        break;
    case SimTraceTooManyLines:
        std::snprintf(text, size, "Level trace %s%s line %ld: more than %ld lines", cut, shown, file.line,
                      SimTraceMaxLines);
        break;
    case SimTraceLineTooLong:
        std::snprintf(text, size, "Level trace %s%s line %ld: longer than %ld characters", cut, shown, file.line,
                      SimTraceMaxLineLength);
        break;
    case SimTraceFine:
        break;
    }
}

namespace {

const char *SimStatusKnownText(int32_t status)
{
    switch (status) {
    case SimStatusSuccess:
        return "No error";
    case SimStatusNoSensor:
        return "No NRP-Z sensor found on USB";
    case SimStatusInvalidSession:
        return "Invalid session handle";
    case SimStatusSensorRemoved:
        return "Connection to the sensor lost: the sensor was removed";
    case SimStatusInvalidResource:
        return "Invalid resource descriptor";
    case SimStatusInvalidChannel:
        return "Invalid channel number";
    case SimStatusInvalidArgument:
        return "Parameter out of range";
    case SimStatusNullPointer:
        return "Null pointer passed for a result";
    case SimStatusNotInitiated:
        return "No measurement was started";
    case SimStatusNotComplete:
        return "Measurement not yet complete";
    case SimStatusWrongMode:
        return "Channel is not in buffered measurement mode";
    case SimStatusBadTrace:
        // The text last kept by SimNoteTraceProblem, or the generic one when no trace has been
        // refused yet.
        return TraceProblemText;
    case SimStatusBadSetting:
        return SimSettingProblem();
    default:
        break;
    }
    return nullptr;
}

} // namespace

/* Into the caller's buffer: one shared buffer for unknown statuses would
 * be written by two threads at once. */
void SimStatusText(int32_t status, char *text, size_t size)
{
    const char *known = SimStatusKnownText(status);
    // A status with no known text is shown as its 32 bits, so -1 reads 0xFFFFFFFF.
    if (known != nullptr)
        std::snprintf(text, size, "%s", known);
    else
        std::snprintf(text, size, "Unknown status code 0x%08lX", (unsigned long)(uint32_t)status);
}
