// The tracer without a driver to forward to: every operation returns the
// tracer's own status, calls nothing, writes nothing the caller gave it but
// the message text, and says why; a later rsnrpz_init tries again.
//
// A driver, once loaded, stays for the process: the test that loads one
// comes last, and CTest runs each test in a process of its own anyway.
#include "Environment.h"
#include "PluginLibrary.h"
#include "rsnrpz.h"
#include "RsnrpzTracer.h"
#include "Scratch.h"
#include "TraceRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char Resource[] = "USB::0x0aad::0x000c::*";

class TracerUnavailableTest : public ScratchTest {
protected:
    void SetUp() override
    {
        EnvironmentSet(TRACER_ENV_FILE, trace.string().c_str());
        start = TraceFileSize(trace);
        ScratchTest::SetUp();
    }

    std::string errorMessage(RsnrpzStatus status)
    {
        char text[RSNRPZ_TEXT_LENGTH];
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(rsnrpz_error_message(0, status, text), 0);
        text[sizeof text - 1] = '\0';
        return text;
    }

    const fs::path trace = TraceFileOfThisProcess();
    std::uintmax_t start = 0;
};

// Every operation but rsnrpz_init and rsnrpz_error_message for the tracer's
// status, with outputs and with null pointers; each must refuse, and leave
// what it was given as it was. Returns how many calls it made.
std::size_t CallEveryOtherOperation(RsnrpzSession session)
{
    char driverRevision[RSNRPZ_TEXT_LENGTH];
    char firmwareRevision[RSNRPZ_TEXT_LENGTH];
    std::memset(driverRevision, 'x', sizeof driverRevision);
    std::memset(firmwareRevision, 'x', sizeof firmwareRevision);
    RsnrpzBoolean complete = 7;
    double values[4] = {1.0, 2.0, 3.0, 4.0};
    int32_t readCount = -5;

    const RsnrpzStatus statuses[] = {
        rsnrpz_revision_query(session, driverRevision, firmwareRevision),
        rsnrpz_revision_query(session, nullptr, nullptr),
        rsnrpz_error_message(session, -1, nullptr),
        rsnrpz_chan_reset(session, 1),
        rsnrpz_chan_mode(session, 1, 1),
        rsnrpz_chan_setContAvBufferSize(session, 1, 4),
        rsnrpz_trigger_setCount(session, 1, 4),
        rsnrpz_avg_setEnabled(session, 1, 0),
        rsnrpz_chan_initiate(session, 1),
        rsnrpz_chan_isMeasurementComplete(session, 1, &complete),
        rsnrpz_chan_isMeasurementComplete(session, 1, nullptr),
        rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &readCount),
        rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, nullptr, nullptr),
    };
    for (std::size_t i = 0; i < std::size(statuses); ++i)
        EXPECT_EQ(statuses[i], TracerStatusNoDriver) << "call " << i;
    EXPECT_EQ(std::string(driverRevision, sizeof driverRevision), std::string(sizeof driverRevision, 'x'));
    EXPECT_EQ(std::string(firmwareRevision, sizeof firmwareRevision), std::string(sizeof firmwareRevision, 'x'));
    EXPECT_EQ(complete, 7);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(readCount, -5);
    return std::size(statuses);
}

// Runs first: in a fresh process no rsnrpz_init has looked for a driver yet.
TEST_F(TracerUnavailableTest, OperationsBeforeAnyInitAreRefused)
{
    CallEveryOtherOperation(123);
    EXPECT_EQ(errorMessage(TracerStatusNoDriver), "rsnrpz tracer: no rsnrpz_init has loaded the driver yet");
}

TEST_F(TracerUnavailableTest, EveryOperationRefusesSafelyAndSaysWhy)
{
    const fs::path absent = scratch / "absent" / POWERMETER_DRIVER_FILE;
    const fs::path notALibrary = scratch / POWERMETER_DRIVER_FILE;
    std::ofstream(notALibrary) << "not a library\n";
    const std::string itself = PluginLibraryLoadedPath(POWERMETER_DRIVER_FILE);
    ASSERT_NE(itself, "");
    struct Case {
        const char *what;
        std::string driver; /* RSNRPZ_TRACE_DRIVER; "": unset */
        std::string text;   /* what rsnrpz_error_message writes; "...": anything from there on */
    } cases[] = {
        {"unset", "", "rsnrpz tracer: RSNRPZ_TRACE_DRIVER is not set"},
        {"no such file", absent.string(), "rsnrpz tracer: cannot load " + absent.string() + ": no such file"},
        {"not a library", notALibrary.string(), "rsnrpz tracer: cannot load " + notALibrary.string() + ": ..."},
        {"lacks an operation", TRACER_LACKING_DRIVER,
         std::string("rsnrpz tracer: ") + TRACER_LACKING_DRIVER + " lacks rsnrpz_chan_mode"},
        {"the tracer itself", itself, "rsnrpz tracer: " + itself + " is the tracer itself, not the driver"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        EnvironmentSet(TRACER_ENV_DRIVER, c.driver.empty() ? nullptr : c.driver.c_str());
        start = TraceFileSize(trace);

        RsnrpzSession session = 77;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), TracerStatusNoDriver);
        EXPECT_EQ(session, 77u);
        std::string text = errorMessage(TracerStatusNoDriver);
        bool open = c.text.size() > 3 && c.text.compare(c.text.size() - 3, 3, "...") == 0;
        if (open) {
            c.text.resize(c.text.size() - 3);
            EXPECT_EQ(text.substr(0, c.text.size()), c.text);
            EXPECT_GT(text.size(), c.text.size()); // the system's reason follows
        } else {
            EXPECT_EQ(text, c.text);
        }
        std::size_t calls = 2 + CallEveryOtherOperation(session);

        // Each call is traced with the reason; only the message was written.
        std::vector<TraceLine> lines = TraceLinesFrom(trace, start);
        ASSERT_EQ(lines.size(), calls);
        for (const TraceLine &line : lines) {
            const JsonValue &record = line.record;
            ASSERT_NE(record.find("note"), nullptr) << line.text;
            EXPECT_EQ(record.find("note")->text, text) << line.text;
            bool message = record.find("op")->text == "rsnrpz_error_message" &&
                           TraceField(record, "in", "status_code")->number == static_cast<double>(TracerStatusNoDriver);
            EXPECT_EQ(record.find("status")->number, message ? 0 : TracerStatusNoDriver) << line.text;
            const JsonValue *out = record.find("out");
            ASSERT_NE(out, nullptr);
            if (message) {
                EXPECT_EQ(TraceField(record, "out", "message")->text, text);
            } else {
                EXPECT_TRUE(out->members.empty()) << line.text;
            }
        }
    }
}

// Last: it loads the driver, which then stays.
TEST_F(TracerUnavailableTest, ALaterInitLoadsTheDriverOnceItIsThere)
{
    EnvironmentSimulatedSensor("1");
    EnvironmentSet(TRACER_ENV_DRIVER, TRACER_LACKING_DRIVER);
    RsnrpzSession session = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), TracerStatusNoDriver);

    EnvironmentSet(TRACER_ENV_DRIVER, TRACER_SIMULATED_DRIVER);
    ASSERT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(rsnrpz_chan_reset(session, 1), 0);

    std::vector<TraceLine> lines = TraceLinesFrom(trace, start);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].record.find("note"), nullptr);
    EXPECT_EQ(lines[1].record.find("note"), nullptr) << lines[1].text;
    EXPECT_EQ(TraceField(lines[1].record, "out", "session")->number, session);
    EXPECT_EQ(lines[2].record.find("status")->number, 0);
}

} // namespace
