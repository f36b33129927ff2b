/* What the simulator's tests start from: a sensor attached, answering at
 * once, without noise, at -10 dBm; and the driver opened and set up as
 * the plug-in does it. */
#ifndef POWERMETER_TESTS_SIMULATOR_TEST_H
#define POWERMETER_TESTS_SIMULATOR_TEST_H

#include "Environment.h"
#include "SimulatedSensor.h"
#include "rsnrpz.h"

#include <gtest/gtest.h>

class SimulatorTest : public ::testing::Test {
protected:
    static constexpr const char *Resource = "USB::0x0aad::0x000c::*";

    void SetUp() override
    {
        EnvironmentSimulatedSensor("3");
        EnvironmentSet(SIM_ENV_NOISE_DB, "0");
        EnvironmentSet(SIM_ENV_LEVEL_DBM, "-10");
    }

    // Opens and sets the channel up as the plug-in does.
    RsnrpzSession open()
    {
        RsnrpzSession session = 0;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), 0);
        EXPECT_EQ(rsnrpz_chan_mode(session, 1, 1), 0);
        EXPECT_EQ(rsnrpz_trigger_setCount(session, 1, 4), 0);
        return session;
    }
};

#endif /* POWERMETER_TESTS_SIMULATOR_TEST_H */
