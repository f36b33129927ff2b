/*
 * Shared steps for commands that drive a plug-in: opening it, finding which driver it brought in,
 * and running set-up, with failures reported through SayError. CommandDriverSimulated sees through
 * the tracer by reading the forwarded driver's path out of the tracer's identity text.
 */
#include "commands/CommandSupport.h"

#include "messages/Messages.h"
#include "Utf8Path.h"

#include <filesystem>

bool CommandOpenPlugin(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin)
{
    std::string error;
    if (PowerMeterOpen(path, library, plugin, error))
        return true;
    SayError(error);
    return false;
}

std::string CommandDriverPlace(const DriverIdentity &driver, const std::string &pluginPath)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::path plugin = PathFromUtf8(pluginPath.empty() ? PowerMeterDefaultPluginPath() : pluginPath);
    fs::path file = PathFromUtf8(driver.path);
    // fs::equivalent with an error code gives false when either folder cannot be reached, so that
    // driver is shown by its full path.
    if (!driver.path.empty() && fs::equivalent(file.parent_path(), fs::absolute(plugin, ignored).parent_path(), ignored))
        return Utf8FromPath(file.filename()) + " (beside the plug-in)";
    return driver.path;
}

namespace {

/* The tracer names the driver it forwards to in its identity. */
const char CommandTracerForwarding[] = "tracer, forwarding to ";

/* The driver the tracer forwards to; kind None when there is none. */
DriverIdentity CommandTracedDriver(const DriverIdentity &tracer)
{
    const std::string prefix = CommandTracerForwarding;
    if (tracer.kind != DriverKind::Tracer || tracer.description.compare(0, prefix.size(), prefix) != 0)
        return DriverIdentity();
    // The text after the prefix is taken as the forwarded driver's file path and identified on its
    // own.
    return DriverIdentityOfFile(tracer.description.substr(prefix.size()));
}

} // namespace

bool CommandDriverSimulated(const DriverIdentity &driver)
{
    return driver.kind == DriverKind::Simulated || CommandTracedDriver(driver).kind == DriverKind::Simulated;
}

DriverIdentity CommandDriver(const std::string &pluginPath, bool sayIfSimulated)
{
    DriverIdentity driver = DriverIdentityLoaded(POWERMETER_DRIVER_FILE);
    if (sayIfSimulated && driver.kind == DriverKind::Simulated)
        SayNote("the driver is the simulated sensor, " + CommandDriverPlace(driver, pluginPath) +
                ": these readings are made up");
    return driver;
}

bool CommandSetUp(PluginCalls &calls)
{
    int32_t setup = calls.equipmentSetup();
    // 0 is the only success value; any other value is quoted in the message.
    if (setup == 0)
        return true;
    SayError("sensor set-up failed (EquipmentSetup returned " + std::to_string(setup) +
             "); is the sensor connected?");
    return false;
}
