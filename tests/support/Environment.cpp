#include "Environment.h"

#include "SimulatedSensor.h"

#include <cstdlib>

void EnvironmentSet(const char *name, const char *value)
{
#if defined(_WIN32)
    // An empty value removes the variable from msvcrt's environment, which
    // the driver library reads through the same runtime.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

void EnvironmentSimulatedSensor(const char *seed)
{
    EnvironmentSet(SIM_ENV_APERTURE_MS, "0");
    EnvironmentSet(SIM_ENV_SEED, seed);
    EnvironmentSet(SIM_ENV_LEVEL_DBM, nullptr);
    EnvironmentSet(SIM_ENV_NOISE_DB, nullptr);
    EnvironmentSet(SIM_ENV_ABSENT, nullptr);
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, nullptr);
    EnvironmentSet(SIM_ENV_BACK_AFTER_MS, nullptr);
    // An open without a trace also forgets the place an earlier test left.
    EnvironmentSet(SIM_ENV_TRACE, nullptr);
}
