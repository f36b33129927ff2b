// powermeter with the tracer in the driver's place: a copy of the plug-in
// and the tracer in a folder of their own, the tracer forwarding to the
// simulated sensor beside powermeter. The readings must be those of a run
// without the tracer, and the trace the calls the plug-in made.
#include "commands/ExitCodes.h"
#include "Environment.h"
#include "ProgramRun.h"
#include "RsnrpzTracer.h"
#include "Scratch.h"
#include "TraceRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TracerEndToEndTest : public ScratchTest {
protected:
    void SetUp() override
    {
        // Readings complete at once and repeat from run to run.
        EnvironmentSimulatedSensor("1");
        ScratchTest::SetUp();
        trace = scratch / "trace.jsonl";
        EnvironmentSet(TRACER_ENV_DRIVER, (ProgramFolder() / POWERMETER_DRIVER_FILE).string().c_str());
        EnvironmentSet(TRACER_ENV_FILE, trace.string().c_str());
    }

    void TearDown() override
    {
        EnvironmentSet(TRACER_ENV_DRIVER, nullptr);
        EnvironmentSet(TRACER_ENV_FILE, nullptr);
        ScratchTest::TearDown();
    }

    // powermeter with its own plug-in and the simulated sensor beside it.
    ProgramResult direct(const std::vector<std::string> &arguments) { return ProgramRun(arguments, scratch); }

    // powermeter with the plug-in whose driver is the tracer.
    ProgramResult traced(std::vector<std::string> arguments)
    {
        arguments.push_back("--plugin");
        arguments.push_back(fs::absolute(TRACER_IN_PLACE_PLUGIN).string());
        return ProgramRun(arguments, scratch);
    }

    fs::path trace;
};

/* What the tracer says once it forwards to the simulated sensor. */
std::string SimulatedNotice()
{
    return std::string("rsnrpz tracer: the driver is the simulated sensor, ") + POWERMETER_DRIVER_FILE +
           ": these readings are made up\n";
}

std::string Dbm(double watts)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f dBm", 10.0 * std::log10(watts * 1000.0));
    return text;
}

std::string Op(const TraceLine &line)
{
    const JsonValue *op = line.record.find("op");
    return op != nullptr ? op->text : std::string();
}

double In(const TraceLine &line, const char *name)
{
    const JsonValue *value = TraceField(line.record, "in", name);
    return value != nullptr ? value->number : NAN;
}

TEST_F(TracerEndToEndTest, ReadingsAreTheSameAndEveryCallOfThePlugInIsTraced)
{
    ProgramResult plain = direct({"read", "-n", "5"});
    ASSERT_EQ(plain.exitCode, ExitSuccess) << plain.err;
    ProgramResult result = traced({"read", "-n", "5"});
    ASSERT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_EQ(result.out, plain.out);
    EXPECT_EQ(result.err, SimulatedNotice());

    std::vector<TraceLine> lines = TraceLinesFrom(trace, 0);
    ASSERT_GE(lines.size(), 7u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].record.find("seq")->number, static_cast<double>(i + 1));
        EXPECT_EQ(lines[i].record.find("status")->number, 0) << lines[i].text;
        EXPECT_EQ(lines[i].record.find("note"), nullptr) << lines[i].text;
    }

    // Open and set up as the plug-in does, on the session it was given.
    EXPECT_EQ(Op(lines[0]), "rsnrpz_init");
    EXPECT_EQ(TraceField(lines[0].record, "in", "resource")->text, "USB::0x0aad::0x000c::*");
    EXPECT_EQ(In(lines[0], "id_query"), 1);
    EXPECT_EQ(In(lines[0], "reset"), 1);
    const double session = TraceField(lines[0].record, "out", "session")->number;
    EXPECT_NE(session, 0);
    struct Step {
        const char *op;
        const char *argument; /* the one after session and channel, or nullptr */
        double value;
    } const setup[] = {
        {"rsnrpz_revision_query", nullptr, 0},
        {"rsnrpz_chan_reset", nullptr, 0},
        {"rsnrpz_chan_mode", "mode", 1},
        {"rsnrpz_chan_setContAvBufferSize", "buffer_size", 4},
        {"rsnrpz_trigger_setCount", "count", 4},
        {"rsnrpz_avg_setEnabled", "enabled", 0},
    };
    for (std::size_t i = 0; i < std::size(setup); ++i) {
        const TraceLine &line = lines[1 + i];
        EXPECT_EQ(Op(line), setup[i].op);
        EXPECT_EQ(In(line, "session"), session) << line.text;
        if (i > 0) {
            EXPECT_EQ(In(line, "channel"), 1) << line.text;
        }
        if (setup[i].argument != nullptr) {
            EXPECT_EQ(In(line, setup[i].argument), setup[i].value) << line.text;
        }
    }

    // Five readings: a start, polls until one says complete, the fetch; the
    // last value fetched is the reading printed.
    std::vector<std::string> printed = ProgramLines(result.out);
    std::size_t at = 1 + std::size(setup);
    for (int reading = 0; reading < 5; ++reading) {
        SCOPED_TRACE("reading " + std::to_string(reading + 1));
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(Op(lines[at]), "rsnrpz_chan_initiate");
        EXPECT_EQ(In(lines[at], "session"), session);
        ++at;
        int polls = 0;
        for (; at < lines.size() && Op(lines[at]) == "rsnrpz_chan_isMeasurementComplete"; ++at) {
            ++polls;
            EXPECT_EQ(In(lines[at], "session"), session);
            double complete = TraceField(lines[at].record, "out", "complete")->number;
            bool last = at + 1 >= lines.size() || Op(lines[at + 1]) != "rsnrpz_chan_isMeasurementComplete";
            EXPECT_EQ(complete != 0, last) << lines[at].text;
        }
        EXPECT_GE(polls, 1);
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(Op(lines[at]), "rsnrpz_meass_fetchBufferMeasurement");
        EXPECT_EQ(In(lines[at], "count"), 4);
        EXPECT_EQ(TraceField(lines[at].record, "out", "read_count")->number, 4);
        const JsonValue *values = TraceField(lines[at].record, "out", "values");
        ASSERT_NE(values, nullptr);
        ASSERT_EQ(values->items.size(), 4u);
        ASSERT_LT(static_cast<std::size_t>(reading), printed.size());
        EXPECT_EQ(printed[reading], Dbm(values->items[3].number));
        ++at;
    }
    EXPECT_EQ(at, lines.size());

    // powermeter trace reads the same story back from the file.
    ProgramResult summary = direct({"trace", trace.string(), "--format", "json"});
    ASSERT_EQ(summary.exitCode, ExitSuccess) << summary.err;
    JsonValue figures;
    std::string error;
    ASSERT_TRUE(JsonRead(summary.out, figures, error)) << error << "\n" << summary.out;
    EXPECT_EQ(figures.find("calls")->number, static_cast<double>(lines.size()));
    const JsonValue *readings = figures.find("readings");
    ASSERT_NE(readings, nullptr);
    EXPECT_EQ(readings->find("count")->number, 5);
    EXPECT_EQ(readings->find("fetched")->number, 5);
    EXPECT_EQ(figures.find("statuses")->items.size(), 0u);
}

// check and info show the tracer for what it is, and where it forwards to;
// of a simulated sensor behind it only the tracer speaks, on stderr.
TEST_F(TracerEndToEndTest, CheckAndInfoNameTheTracerAndItsDriver)
{
    const std::string forwarding = "tracer, forwarding to " + (ProgramFolder() / POWERMETER_DRIVER_FILE).string();
    for (const char *command : {"check", "info"}) {
        SCOPED_TRACE(command);
        ProgramResult result = traced({command});
        EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
        EXPECT_NE(result.out.find("          " + forwarding + "\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("simulated sensor"), std::string::npos) << result.out;
    }
}

// Readings the tracer forwards from the simulated sensor are as made up as
// the sensor's own: the tracer says so (once), and read's chart.
TEST_F(TracerEndToEndTest, ReadingsThroughTheTracerAreSaidAndDrawnAsMadeUp)
{
    ProgramResult result = traced({"read", "-n", "1", "--plot", (scratch / "run.svg").string()});
    ASSERT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_NE(result.err.find(SimulatedNotice()), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("made up"), result.err.rfind("made up")) << "said once: " << result.err;
    EXPECT_NE(ProgramReadFile(scratch / "run.svg").find(" (simulated) \xe2\x80\x94 "), std::string::npos);
}

TEST_F(TracerEndToEndTest, WithoutAWritableTraceTheReadingsAreStillTheSame)
{
    ProgramResult plain = direct({"read", "-n", "2"});
    ASSERT_EQ(plain.exitCode, ExitSuccess) << plain.err;
    const fs::path unwritable = scratch / "no-such-folder" / "trace.jsonl";
    struct Case {
        const char *what;
        std::string file; /* RSNRPZ_TRACE_FILE; "": unset */
        std::string err;
    } const cases[] = {
        {"no trace asked for", "", ""},
        {"unwritable trace file", unwritable.string(),
         "rsnrpz tracer: cannot write the trace to " + unwritable.string() + ": "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentSet(TRACER_ENV_FILE, c.file.empty() ? nullptr : c.file.c_str());
        ProgramResult result = traced({"read", "-n", "2"});
        EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
        EXPECT_EQ(result.out, plain.out);
        std::string err = result.err;
        std::size_t notice = err.find(SimulatedNotice());
        ASSERT_NE(notice, std::string::npos) << err;
        err.erase(notice, SimulatedNotice().size());
        // Said once, on a line of its own.
        EXPECT_EQ(err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(ProgramLines(err).size(), c.err.empty() ? 0u : 1u) << err;
        EXPECT_FALSE(fs::exists(trace));
        EXPECT_FALSE(fs::exists(unwritable));
    }
}

// A process that died in the middle of a record left it cut: the next
// one starts on a line of its own, and trace reads every whole record.
TEST_F(TracerEndToEndTest, AfterACutRecordTheNextProcessStartsANewLine)
{
    const std::string cut = "{\"time\":\"2026-12-11T16:21:00.000200Z\",\"se";
    std::ofstream(trace, std::ios::binary) << cut;
    ASSERT_EQ(traced({"read", "-n", "1"}).exitCode, ExitSuccess);
    std::string text = ProgramReadFile(trace);
    ASSERT_EQ(text.substr(0, cut.size() + 1), cut + "\n") << text;
    EXPECT_EQ(text.substr(cut.size() + 1, 2), "{\"") << text;
    ProgramResult summary = direct({"trace", trace.string()});
    EXPECT_EQ(summary.exitCode, ExitSuccess) << summary.err;
    EXPECT_NE(summary.out.find("cut short  line 1 ends in the middle of a record; left out\n"), std::string::npos)
        << summary.out;
}

TEST_F(TracerEndToEndTest, TheTracersReasonForNoDriverIsWhatThePlugInPrints)
{
    EnvironmentSet(TRACER_ENV_DRIVER, nullptr);
    ProgramResult result = traced({"read", "-n", "1"});
    EXPECT_EQ(result.exitCode, ExitSetupFailed);
    EXPECT_NE(result.err.find("plugin: Error: rsnrpz tracer: RSNRPZ_TRACE_DRIVER is not set\n"), std::string::npos)
        << result.err;

    std::vector<TraceLine> lines = TraceLinesFrom(trace, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Op(lines[0]), "rsnrpz_init");
    EXPECT_EQ(lines[0].record.find("status")->number, TracerStatusNoDriver);
    EXPECT_EQ(Op(lines[1]), "rsnrpz_error_message");
    EXPECT_EQ(TraceField(lines[1].record, "out", "message")->text, "rsnrpz tracer: RSNRPZ_TRACE_DRIVER is not set");
}

} // namespace
