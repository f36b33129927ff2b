/* The fourteen entry points, side by side: three hand over to the sensor,
 * eleven answer with fixed values and never touch it. */
#include "RohdeSchwarzNRPZ.h"

#include "Sensor.h"

#include <type_traits>

/* Every listed entry point is declared above with the type the list gives
 * hosts. */
#define POWERMETER_CHECK_LISTED_TYPE(name, type) \
    static_assert(std::is_same<decltype(&(name)), type>::value, #name " does not have the listed type");
POWERMETER_ENTRY_POINTS(POWERMETER_CHECK_LISTED_TYPE)
#undef POWERMETER_CHECK_LISTED_TYPE

/* ---- Sensor ---------------------------------------------------------------- */

int32_t POWERMETER_CALL EquipmentSetup(void)
{
    return SensorOpen();
}

int32_t POWERMETER_CALL PowerMeterReset(void)
{
    return SensorOpen();
}

double POWERMETER_CALL PowerMeterPower(void)
{
    return SensorReadPower();
}

/* ---- Identity ---------------------------------------------------------------- */

static const char InstrumentName[] = "Rohde&Schwarz NRPZ";

const char *POWERMETER_CALL EquipmentName(void)
{
    return InstrumentName;
}

const char *POWERMETER_CALL PowerMeterModel(void)
{
    return InstrumentName;
}

/* ---- Limits ------------------------------------------------------------------ */

double POWERMETER_CALL PowerMeterPowerMinimum(void)
{
    return -100.0;
}

double POWERMETER_CALL PowerMeterPowerMaximum(void)
{
    return 100.0;
}

double POWERMETER_CALL PowerMeterFrequencyMinimum(void)
{
    return 0.0;
}

double POWERMETER_CALL PowerMeterFrequencyMaximum(void)
{
    return 1.0e12;
}

double POWERMETER_CALL PowerMeterDurationMinimum(void)
{
    return 0.0;
}

double POWERMETER_CALL PowerMeterDurationMaximum(void)
{
    return 1.0;
}

/* ---- Settings: accepted and ignored ------------------------------------------ */

int32_t POWERMETER_CALL PowerMeterFrequencySet(void)
{
    return 0;
}

int32_t POWERMETER_CALL PowerMeterPowerLevelSet(void)
{
    return 0;
}

int32_t POWERMETER_CALL PowerMeterDurationSet(void)
{
    return 0;
}
