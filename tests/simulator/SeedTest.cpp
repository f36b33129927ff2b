// The noise seed when none is asked for. (A fixed seed repeating the
// readings is in SimulatedDriverTest.)
#include "SensorModel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// Each seeding stands for a run of its own: runs started together must not
// read the same noise, as a seed from the clock's seconds, or an entropy
// source that is a fixed generator in disguise, would make them.
TEST(SimulatedSeedTest, TwoSeedingsDiffer)
{
    EXPECT_NE(SimFreshSeed(), SimFreshSeed());
}

TEST(SimulatedSeedTest, WithoutAnEntropySourceTheClockSeedsFinerThanSeconds)
{
    const char missing[] = "no such entropy source";
    uint32_t first = 0;
    EXPECT_NO_THROW(first = SimFreshSeedFrom(missing)) << "the library is loaded with it: it must not throw";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(SimFreshSeedFrom(missing), first);
}

} // namespace
