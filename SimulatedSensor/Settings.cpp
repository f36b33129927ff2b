#include "LevelTrace.h"
#include "ReplayFile.h"
#include "SensorModel.h"
#include "SimulatedSensor.h"

#include "rsnrpz.h"

#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>

namespace {

/* Why the last open refused a variable's value. */
char SettingProblemText[RSNRPZ_TEXT_LENGTH] = "A RSNRPZ_SIM_* value was refused";

/* Longer values are cut: the text must fit the driver's 256 characters. */
void SimRefuse(SimSettings &settings, const char *name, const char *text, const char *wanted)
{
    if (settings.settingRefused)
        return; /* the first one is said */
    settings.settingRefused = true;
    std::snprintf(SettingProblemText, sizeof SettingProblemText, "%s=%.120s: not %s", name, text, wanted);
}

/* A decimal number, at least minimum; unset or empty keeps *value. */
void SimReadNumber(SimSettings &settings, const char *name, double minimum, const char *wanted, double *value)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return;
    char *end = nullptr;
    errno = 0;
    double parsed = std::strtod(text, &end);
    bool hex = std::strchr(text, 'x') != nullptr || std::strchr(text, 'X') != nullptr;
    if (errno != 0 || *end != '\0' || hex || !std::isfinite(parsed) || parsed < minimum) {
        SimRefuse(settings, name, text, wanted);
        return;
    }
    *value = parsed;
}

/* A whole decimal number from 0 to maximum; unset or empty: false. */
bool SimReadCount(SimSettings &settings, const char *name, unsigned long maximum, unsigned long *value)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long parsed = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || errno != 0 || *end != '\0' || parsed > maximum) {
        SimRefuse(settings, name, text, "a whole number from 0");
        return false;
    }
    *value = parsed;
    return true;
}

} // namespace

const char *SimSettingProblem(void)
{
    return SettingProblemText;
}

SimSettings SimReadSettings(void)
{
    SimSettings settings;
    settings.levelDbm = -20.0;
    settings.noiseDb = 0.02;
    settings.seedGiven = false;
    settings.seed = 0;
    settings.absent = false;
    settings.removeAfterReadings = -1;
    settings.backAfterMilliseconds = -1.0;
    settings.apertureMilliseconds = 20.0;
    settings.settingRefused = false;

    unsigned long count;
    SimReadNumber(settings, SIM_ENV_LEVEL_DBM, -HUGE_VAL, "a level in dBm like -30", &settings.levelDbm);
    SimReadNumber(settings, SIM_ENV_NOISE_DB, 0.0, "a number of dB from 0", &settings.noiseDb);
    if (SimReadCount(settings, SIM_ENV_SEED, UINT32_MAX, &count)) {
        settings.seedGiven = true;
        settings.seed = (uint32_t)count;
    }
    /* Any value but "0" unplugs the sensor: "1", "yes", "true" alike. */
    const char *absent = std::getenv(SIM_ENV_ABSENT);
    settings.absent = absent != nullptr && *absent != '\0' && std::strcmp(absent, "0") != 0;
    if (SimReadCount(settings, SIM_ENV_REMOVE_AFTER, LONG_MAX, &count))
        settings.removeAfterReadings = (long)count;
    SimReadNumber(settings, SIM_ENV_BACK_AFTER_MS, 0.0, "a number of milliseconds from 0",
                  &settings.backAfterMilliseconds);
    SimReadNumber(settings, SIM_ENV_APERTURE_MS, 0.0, "a number of milliseconds from 0",
                  &settings.apertureMilliseconds);
    /* A value that cannot be read, like a bad trace, fails the open with
     * a text that says why: never a sensor that quietly reads -20 dBm. */
    std::string trace;
    settings.traceRefused = !SimTraceFollow(SimReplayFileNamed(SIM_ENV_TRACE, trace) ? trace.c_str() : nullptr);
    return settings;
}
