#include "Environment.h"

#include "SimulatedSensor.h"

#include <cstdlib>
#include <string>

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

void EnvironmentSetPath(const char *name, const std::filesystem::path &value)
{
#if defined(_WIN32)
    std::wstring wideName(name, name + std::char_traits<char>::length(name)); // the names are ASCII
    _wputenv_s(wideName.c_str(), value.wstring().c_str());
#else
    setenv(name, value.c_str(), 1);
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
