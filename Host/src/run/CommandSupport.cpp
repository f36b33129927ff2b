/*
 * Wraps the steps that open the plug-in, identify the driver and set up the sensor. Each prints a
 * "powermeter:" line on stderr when it fails, or, for a simulated driver, when asked to.
 */
#include "run/CommandSupport.h"

#include <cstdio>
#include <filesystem>

bool CommandOpenPlugin(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin)
{
    std::string error;
    if (PowerMeterOpen(path, library, plugin, error))
        return true;
    std::fprintf(stderr, "powermeter: %s\n", error.c_str());
    return false;
}

std::string CommandDriverPlace(const DriverIdentity &driver, const std::string &pluginPath)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path plugin = fs::u8path(pluginPath.empty() ? PowerMeterDefaultPluginPath() : pluginPath);
    fs::path file = fs::u8path(driver.path);
    // Errors go into ignored. When either directory cannot be compared, equivalent gives false and
    // the full driver path is shown.
    if (!driver.path.empty() && fs::equivalent(file.parent_path(), fs::absolute(plugin, ignored).parent_path(), ignored))
        return file.filename().u8string() + " (beside the plug-in)";
    return driver.path;
}

DriverIdentity CommandDriver(const std::string &pluginPath, bool sayIfSimulated)
{
    DriverIdentity driver = DriverIdentityLoaded(POWERMETER_DRIVER_FILE);
    if (sayIfSimulated && driver.kind == DriverKind::Simulated)
        std::fprintf(stderr, "powermeter: the driver is the simulated sensor, %s: these readings are made up\n",
                     CommandDriverPlace(driver, pluginPath).c_str());
    return driver;
}

bool CommandSetUp(PluginCalls &calls)
{
    // Only 0 counts as success, and any other result is printed as its number.
    int32_t setup = calls.equipmentSetup();
    if (setup == 0)
        return true;
    std::fprintf(stderr,
                 "powermeter: sensor set-up failed (EquipmentSetup returned %d); "
                 "is the sensor connected?\n",
                 static_cast<int>(setup));
    return false;
}
