/*
 * Drives the plug-in's entry points one at a time and checks each against what ByteDriver recorded
 * and what it printed to stdout, aborting with a report on any breach. PluginScriptPrepare makes
 * stdout fully buffered and opens the capture once per process. PluginScriptBegin resets both
 * sessions and starts capturing. PluginScriptStep clears the driver record, calls one entry point
 * and runs its check. PluginScriptRun picks the entry points from the same bytes that feed the
 * driver, so one fuzz input scripts both the choice of calls and the driver's answers.
 */
#include "PluginScript.h"

#include "ByteDriver.h"
#include "RohdeSchwarzNRPZ.h"
#include "Sensor.h"
#include "StdoutCapture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Caps the steps per input, since a long input could otherwise pick entry points without end.
constexpr int MaxSteps = 64;

constexpr std::string_view ErrorPrefix = "Error: ";
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view TimedOutLine = "Error: Measurement timed out\r\n";
constexpr std::string_view CannotOpenLines = "Cannot open NRP_Z11 USB Power Meter\n\nHit any key to continue\n";

// Opened once by PluginScriptPrepare; begin and end bracket each script, and take hands over what
// was flushed since the last take.
StdoutCapture Output;
bool Prepared = false;

// stdout fully buffered, so that only a flush writes: a line the plug-in
// forgets to flush stays in here and is seen.
char StdoutBuffer[1 << 16];

// What the current entry point printed and flushed, and whether it left
// anything unflushed.
constexpr size_t PrintedCapacity = 1 << 20;
// A fixed copy so that Fail can still print the output after the capture's view has moved on.
char Printed[PrintedCapacity];
size_t PrintedSize = 0;
bool LeftUnflushed = false;

std::string_view PrintedText()
{
    return std::string_view(Printed, PrintedSize);
}

// Escapes non-printable bytes as \xNN and shows at most 2048 of them before aborting.
[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "PluginScript: %s\n", what);
    std::string_view out = PrintedText();
    std::fprintf(stderr, "output (%zu bytes): ", out.size());
    for (char c : out.substr(0, 2048))
        std::fprintf(stderr, c >= 32 && c < 127 ? "%c" : "\\x%02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
    std::abort();
}

void Expect(bool holds, const char *what)
{
    if (!holds)
        Fail(what);
}

// Takes what the entry point just printed: what it flushed, then whatever
// it left in stdout's buffer (which must be nothing).
void TakeOutput()
{
    // Checked before the copy, since Printed holds at most 1 MiB.
    std::string_view flushed = Output.take();
    Expect(flushed.size() <= PrintedCapacity, "an entry point printed more than 1 MiB");
    std::memcpy(Printed, flushed.data(), flushed.size());
    PrintedSize = flushed.size();
    // Anything the second take finds was still sitting in stdout's buffer when the entry point
    // returned.
    std::fflush(stdout);
    LeftUnflushed = !Output.take().empty();
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// What one entry point printed, taken apart into its lines.
struct Lines {
    bool timedOut = false;
    bool cannotOpen = false;
};

// Every byte printed must belong to a whole line of a known form, and every
// driver failure must have exactly its one line, in order. The plug-in's
// own lines may only end the output.
Lines TakeLines()
{
    TakeOutput();
    Expect(!LeftUnflushed, "an entry point returned with output not flushed");
    std::string_view out = PrintedText();
    const ByteDriverRecord &r = ByteDriverCurrent();
    Lines lines;
    int nextText = 0;
    while (!out.empty()) {
        // Consumes one "Error: " + text + "\r\n" line per recorded driver text, in order; for the
        // text "Buffer fetch failed" that is the line "Error: Buffer fetch failed\r\n".
        if (nextText < r.texts && StartsWith(out, ErrorPrefix)) {
            std::string_view text = r.text[nextText];
            std::string_view rest = out.substr(ErrorPrefix.size());
            if (StartsWith(rest, text) && StartsWith(rest.substr(text.size()), LineEnd)) {
                out = rest.substr(text.size() + LineEnd.size());
                ++nextText;
                continue;
            }
        }
        // Compared with the whole remaining output, so the time-out and cannot-open lines count
        // only at the very end.
        if (out == TimedOutLine) {
            lines.timedOut = true;
            break;
        }
        if (out == CannotOpenLines) {
            lines.cannotOpen = true;
            break;
        }
        Fail("printed bytes that are not whole lines of the documented forms");
    }
    // A text the driver produced but that no printed line consumed fails here.
    Expect(nextText == r.texts, "a driver failure was not reported with its text");
    return lines;
}

// Shared by Setup and Reset, both of which open the sensor.
void CheckOpen(int32_t result)
{
    const ByteDriverRecord &r = ByteDriverCurrent();
    Lines lines = TakeLines();
    Expect(r.inits == 1, "an open did not call rsnrpz_init exactly once");
    Expect(!lines.timedOut, "an open printed a time-out");
    // Any nonzero status counts as a failed open here, a warning (1) included.
    if (r.initStatus != 0) {
        Expect(result == -1, "a failed rsnrpz_init did not give -1");
        Expect(r.revisionQueries == 0 && r.setupSteps == 0, "set-up went on after a failed rsnrpz_init");
        Expect(lines.cannotOpen, "a failed rsnrpz_init did not print the two lines");
        return;
    }
    Expect(!lines.cannotOpen, "an open that succeeded printed that it cannot open");
    Expect(r.revisionQueries == 1 && r.setupSteps == 5, "an open skipped a set-up step");
    Expect(result == (r.setupStepFailed ? -1 : 0), "the open's result does not match its set-up steps");
}

void CheckReading(double result)
{
    const ByteDriverRecord &r = ByteDriverCurrent();
    Lines lines = TakeLines();
    Expect(!lines.cannotOpen, "a reading printed that it cannot open");
    Expect(r.initiates == 1, "a reading did not start exactly one measurement");
    // Each poll must be paired with exactly one 50 ms pause.
    Expect(r.pauses == r.polls, "a poll without its pause, or a pause without a poll");
    if (r.initiateStatus < 0) {
        Expect(r.polls == 0 && r.fetches == 0, "a reading went on after its start failed");
        Expect(std::isnan(result), "a failed start did not give NaN");
        return;
    }
    Expect(r.polls >= 1, "a reading fetched without polling");
    if (r.fetches == 0) {
        Expect(std::isnan(result), "a reading that fetched nothing did not give NaN");
        // A time-out is accepted only after exactly ByteDriverPollLimit polls whose last did not
        // find the measurement complete; any other give-up must follow three failed polls in a
        // row.
        if (lines.timedOut)
            Expect(r.polls == ByteDriverPollLimit && !r.lastPollFoundComplete, "a time-out before 200 polls");
        else
            Expect(r.failedPollsInRow == 3, "a reading gave up without a time-out or three failed polls");
        return;
    }
    Expect(!lines.timedOut, "a reading that fetched printed a time-out");
    Expect(r.fetches == 1, "a reading fetched more than once");
    Expect(r.lastPollFoundComplete, "a reading fetched before a good poll found the measurement complete");
    // Usable counts are 1 to 1024; 0, -1, 1025, the int32 extremes and an unwritten count all
    // require NaN.
    bool countFits = r.readCountWritten && r.readCount >= 1 && r.readCount <= ByteDriverResultCapacity;
    if (r.fetchStatus < 0 || !countFits) {
        Expect(std::isnan(result), "a failed fetch or an unusable count did not give NaN");
        return;
    }
    // The reading is compared only when the count lies within the values actually written: count 4
    // with 4 written compares against values[3] converted to dBm.
    if (r.readCount <= r.valuesWritten) {
        double expected = 10.0 * std::log10(r.values[r.readCount - 1] * 1000.0);
        // NaN never equals itself, so a NaN expectation is matched with isnan.
        bool same = std::isnan(expected) ? std::isnan(result) : result == expected;
        Expect(same, "a reading is not the last fetched value in dBm");
    }
}

// The fixed-answer entry points must not touch the driver or print anything.
void CheckIdentity()
{
    const char *name = EquipmentName();
    Expect(std::strcmp(name, "Rohde&Schwarz NRPZ") == 0 && PowerMeterModel() == name, "the name changed");
    Expect(PowerMeterPowerMinimum() == -100.0 && PowerMeterPowerMaximum() == 100.0 &&
               PowerMeterFrequencyMinimum() == 0.0 && PowerMeterFrequencyMaximum() == 1.0e12 &&
               PowerMeterDurationMinimum() == 0.0 && PowerMeterDurationMaximum() == 1.0,
           "a limit changed");
    Expect(PowerMeterFrequencySet() == 0 && PowerMeterPowerLevelSet() == 0 && PowerMeterDurationSet() == 0,
           "a setter did not answer 0");
    const ByteDriverRecord &r = ByteDriverCurrent();
    Expect(r.inits + r.initiates + r.polls + r.pauses + r.texts == 0, "an identity entry point used the driver");
    TakeOutput();
    Expect(PrintedSize == 0 && !LeftUnflushed, "an identity entry point printed");
}

} // namespace

// Runs once per process; later calls return at once.
void PluginScriptPrepare()
{
    if (Prepared)
        return;
    // Flushed first so that earlier output is not lost when the buffer is replaced.
    std::fflush(stdout);
    std::setvbuf(stdout, StdoutBuffer, _IOFBF, sizeof StdoutBuffer);
    std::string error;
    if (!Output.open(error)) {
        std::fprintf(stderr, "PluginScript: %s\n", error.c_str());
        std::abort();
    }
    Prepared = true;
}

void PluginScriptBegin()
{
    PluginScriptPrepare();
    // The plug-in and the driver both start without a session, so the first call must open before
    // anything is checked against a session.
    SensorSession = 0;
    ByteDriverExpectSession(0);
    Output.begin();
    // Discards output from before this script so that it is not blamed on the first step.
    Output.take(); // whatever came before
}

void PluginScriptEnd()
{
    Output.end();
}

double PluginScriptStep(PluginScriptEntry entry)
{
    // Cleared before the call, so every check reads only this entry point's record.
    ByteDriverClearRecord();
    switch (entry) {
    case PluginScriptEntry::Setup: {
        int32_t result = EquipmentSetup();
        CheckOpen(result);
        return result;
    }
    case PluginScriptEntry::Reset: {
        int32_t result = PowerMeterReset();
        CheckOpen(result);
        return result;
    }
    case PluginScriptEntry::Reading: {
        double reading = PowerMeterPower();
        CheckReading(reading);
        return reading;
    }
    case PluginScriptEntry::Identity:
        CheckIdentity();
        return 0.0;
    }
    return 0.0;
}

void PluginScriptRun(const uint8_t *data, size_t size)
{
    PluginScriptBegin();
    ByteDriverStart(data, size);
    // The next byte mod 4, cast to PluginScriptEntry, picks each step; the loop ends after
    // MaxSteps or once the driver's bytes are used up.
    for (int step = 0; step < MaxSteps && !ByteDriverExhausted(); ++step)
        PluginScriptStep(static_cast<PluginScriptEntry>(ByteDriverTakeByte(0) % 4));
    PluginScriptEnd();
}
