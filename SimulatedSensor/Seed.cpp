/*
 * Gets a seed from std::random_device, from the platform's default source or a named one. When the
 * device throws, it falls back on the wall clock and the steady clock mixed together.
 */
#include "SensorModel.h"

#include <chrono>
#include <exception>
#include <random>

uint32_t SimFreshSeedFrom(const char *source)
{
    try {
        if (source == nullptr) {
            std::random_device device;
            return (uint32_t)device();
        }
        std::random_device device(source);
        return (uint32_t)device();
    } catch (const std::exception &) {
        /* No entropy source here: the clock, as finely as it goes. */
    }
    using namespace std::chrono;
    uint64_t wall = (uint64_t)system_clock::now().time_since_epoch().count();
    uint64_t steady = (uint64_t)steady_clock::now().time_since_epoch().count();
    // The steady count is multiplied before the XOR, and the high 32 bits are folded into the low
    // ones, so both clocks and both halves affect the seed.
    uint64_t mixed = wall ^ (steady * 0x9E3779B97F4A7C15u);
    return (uint32_t)(mixed ^ (mixed >> 32));
}

uint32_t SimFreshSeed(void)
{
    return SimFreshSeedFrom(nullptr);
}
