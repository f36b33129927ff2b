/* Steps every command that uses a plug-in takes, each saying clearly on
 * stderr what went wrong. */
#ifndef POWERMETER_HOST_COMMAND_SUPPORT_H
#define POWERMETER_HOST_COMMAND_SUPPORT_H

#include "run/PluginCalls.h"
#include "LoadedDriver.h"
#include "PowerMeterPlugin.h"

#include <string>

/* PowerMeterOpen; on failure prints "powermeter: <why>" and returns false. */
bool CommandOpenPlugin(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin);

/* The driver the plug-in at pluginPath ("": the default) brought in; with
 * sayIfSimulated, says once on stderr when it is the simulated sensor,
 * whose readings are made up (the tracer forwarding to it says so itself). */
DriverIdentity CommandDriver(const std::string &pluginPath, bool sayIfSimulated);

/* Whether the readings come from the simulated sensor, straight or
 * through the tracer. */
bool CommandDriverSimulated(const DriverIdentity &driver);

/* Where the driver is: "librsnrpz_32.so (beside the plug-in)", or its
 * path when it is elsewhere. */
std::string CommandDriverPlace(const DriverIdentity &driver, const std::string &pluginPath);

/* EquipmentSetup; on failure prints why and returns false. */
bool CommandSetUp(PluginCalls &calls);

#endif /* POWERMETER_HOST_COMMAND_SUPPORT_H */
