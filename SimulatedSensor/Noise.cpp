#include "SensorModel.h"

#include <random>

/* Seeded once, when the library loads, so that readings stay random across
 * opens unless a seed is asked for, and two runs started in the same second
 * differ. */
static std::mt19937 SimNoiseGenerator(SimFreshSeed());

void SimNoiseSeed(uint32_t seed)
{
    SimNoiseGenerator.seed(seed);
}

double SimNoiseGaussian(double standardDeviation)
{
    if (standardDeviation <= 0.0)
        return 0.0;
    std::normal_distribution<double> distribution(0.0, standardDeviation);
    return distribution(SimNoiseGenerator);
}
