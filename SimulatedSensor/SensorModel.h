/* Inner parts of the simulated sensor, shared by its source files. */
#ifndef POWERMETER_SIMULATOR_SENSOR_MODEL_H
#define POWERMETER_SIMULATOR_SENSOR_MODEL_H

#include <stddef.h>
#include <stdint.h>

struct SimSettings {
    double levelDbm;
    double noiseDb;
    bool seedGiven; /* otherwise the noise goes on from where it was */
    uint32_t seed;
    bool absent;
    long removeAfterReadings; /* < 0: never */
    double backAfterMilliseconds; /* < 0: a pulled sensor stays away */
    double apertureMilliseconds;
    bool traceRefused; /* RSNRPZ_SIM_TRACE names a file that cannot be followed */
    bool settingRefused; /* a RSNRPZ_SIM_* value cannot be read: SimSettingProblem says which */
};

/* Reads the environment; unset or empty variables keep their defaults.
 * Takes up the level trace too (LevelTrace.h), keeping its place. */
SimSettings SimReadSettings(void);

/* "RSNRPZ_SIM_LEVEL_DBM=-30dBm: not a level in dBm like -30": the first
 * value the last SimReadSettings refused. */
const char *SimSettingProblem(void);

/* Milliseconds on a clock that never goes back. */
double SimNowMilliseconds(void);

/* A seed nobody asked for: from the system's entropy source, so that two
 * runs started together differ; from the clock only when that source fails
 * (throws). SimFreshSeedFrom names a std::random_device source (nullptr:
 * the platform's default). */
uint32_t SimFreshSeed(void);
uint32_t SimFreshSeedFrom(const char *source);

/* Noise source for the measured values. */
void SimNoiseSeed(uint32_t seed);
double SimNoiseGaussian(double standardDeviation);

/* The driver's text for a status, cut to the driver's text length. */
void SimStatusText(int32_t status, char *text, size_t size);

#endif /* POWERMETER_SIMULATOR_SENSOR_MODEL_H */
