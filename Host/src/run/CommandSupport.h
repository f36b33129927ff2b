/* Steps every command that uses a plug-in takes, each saying clearly on
 * stderr what went wrong. */
#ifndef POWERMETER_HOST_COMMAND_SUPPORT_H
#define POWERMETER_HOST_COMMAND_SUPPORT_H

#include "run/PluginCalls.h"
#include "PowerMeterPlugin.h"

#include <string>

/* PowerMeterOpen; on failure prints "powermeter: <why>" and returns false. */
bool CommandOpenPlugin(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin);

/* EquipmentSetup; on failure prints why and returns false. */
bool CommandSetUp(PluginCalls &calls);

#endif /* POWERMETER_HOST_COMMAND_SUPPORT_H */
