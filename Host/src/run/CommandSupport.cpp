#include "run/CommandSupport.h"

#include <cstdio>

bool CommandOpenPlugin(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin)
{
    std::string error;
    if (PowerMeterOpen(path, library, plugin, error))
        return true;
    std::fprintf(stderr, "powermeter: %s\n", error.c_str());
    return false;
}

DriverIdentity CommandDriver(bool sayIfSimulated)
{
    DriverIdentity driver = DriverIdentityLoaded(POWERMETER_DRIVER_FILE);
    if (sayIfSimulated && driver.kind == DriverKind::Simulated)
        std::fprintf(stderr, "powermeter: the driver is the simulated sensor (%s): these readings are made up\n",
                     driver.path.c_str());
    return driver;
}

bool CommandSetUp(PluginCalls &calls)
{
    int32_t setup = calls.equipmentSetup();
    if (setup == 0)
        return true;
    std::fprintf(stderr,
                 "powermeter: sensor set-up failed (EquipmentSetup returned %d); "
                 "is the sensor connected?\n",
                 static_cast<int>(setup));
    return false;
}
