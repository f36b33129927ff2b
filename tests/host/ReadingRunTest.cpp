// What ends a run of readings: its count, its duration (whatever the run
// is waiting for), a sensor that stays away, a signal. Over a fake plug-in
// whose readings and set-ups answer as each case needs.
#include "run/Interrupt.h"
#include "run/ReadingRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

bool SensorThere = true;
int Readings = 0;
int Resets = 0;
long InterruptAfterReading = 0;

void NoQuit(int) {}

double POWERMETER_CALL FakePower(void)
{
    ++Readings;
    if (InterruptAfterReading != 0 && Readings == InterruptAfterReading)
        InterruptDeliverForTest(NoQuit, InterruptTerminate);
    return SensorThere ? -20.0 : NAN;
}

int32_t POWERMETER_CALL FakeReset(void)
{
    ++Resets;
    return SensorThere ? 0 : -1;
}

class ReadingRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InterruptResetForTest();
        SensorThere = true;
        Readings = 0;
        Resets = 0;
        InterruptAfterReading = 0;
        plugin.PowerMeterPower = FakePower;
        plugin.PowerMeterReset = FakeReset;
        calls.start(true, nullptr);
        plan.setupPeriod = std::chrono::milliseconds(5);
    }

    void TearDown() override { InterruptResetForTest(); }

    RunEnd run()
    {
        ReadingRunHandlers handlers;
        handlers.taken = [this](const Reading &reading) {
            taken.push_back(std::isnan(reading.dbm) ? "failed" : "ok");
            return true;
        };
        handlers.sensor = [this](const SensorNews &news) {
            if (news.state == SensorState::StillLost)
                stillLost = true;
        };
        return ReadingRunLoop(calls, plan, handlers);
    }

    PowerMeterPlugin plugin;
    PluginCalls calls{plugin};
    ReadingRunPlan plan;
    std::vector<std::string> taken;
    bool stillLost = false;
};

// Without the duration these would wait an hour for the next reading, or
// for ever for the sensor.
TEST_F(ReadingRunTest, TheDurationEndsTheRunWhateverItIsWaitingFor)
{
    plan.durationSeconds = 0.05;
    plan.intervalSeconds = 3600.0;
    EXPECT_EQ(run(), RunEnd::Completed) << "during the interval";
    EXPECT_EQ(taken, std::vector<std::string>{"ok"});

    taken.clear();
    SensorThere = false;
    plan.intervalSeconds = 0.0;
    plan.sensorWaitSeconds = -1.0;
    EXPECT_EQ(run(), RunEnd::Completed) << "while the sensor is lost";
    EXPECT_EQ(taken, std::vector<std::string>{"failed"}) << "no reading while the sensor is away";
    EXPECT_TRUE(stillLost) << "the outage is told when the run ends";
}

TEST_F(ReadingRunTest, ASensorAwayLongerThanTheWaitEndsTheRunKeepingItsReadings)
{
    plan.count = 3;
    plan.sensorWaitSeconds = 0.02;
    // The first reading is taken; the second finds the sensor gone.
    ReadingRunHandlers handlers;
    handlers.taken = [this](const Reading &reading) {
        taken.push_back(std::isnan(reading.dbm) ? "failed" : "ok");
        SensorThere = false;
        return true;
    };
    handlers.sensor = [](const SensorNews &) {};
    EXPECT_EQ(ReadingRunLoop(calls, plan, handlers), RunEnd::SensorLost);
    EXPECT_EQ(taken, (std::vector<std::string>{"ok", "failed"}));
}

TEST_F(ReadingRunTest, ASignalEndsTheRunAfterTheReadingInProgress)
{
    plan.count = 10;
    InterruptAfterReading = 2;
    EXPECT_EQ(run(), RunEnd::Interrupted);
    EXPECT_EQ(taken, (std::vector<std::string>{"ok", "ok"})) << "the reading in progress is kept";
    EXPECT_EQ(InterruptSignal(), InterruptTerminate);
}

} // namespace
