/* The fourteen entry points of a power-meter plug-in, looked up by name
 * with the types and the list the plug-in's own header gives hosts. */
#ifndef POWERMETER_HOST_POWER_METER_PLUGIN_H
#define POWERMETER_HOST_POWER_METER_PLUGIN_H

#include "PluginLibrary.h"
#include "RohdeSchwarzNRPZ.h"

#include <string>
#include <vector>

/* ---- Entry points -------------------------------------------------------
 * One member per listed entry point; nullptr when the plug-in does not
 * export that name. The setters are only looked up: the host never calls
 * them. */
struct PowerMeterPlugin {
#define POWERMETER_PLUGIN_MEMBER(name, type) type name = nullptr;
    POWERMETER_ENTRY_POINTS(POWERMETER_PLUGIN_MEMBER)
#undef POWERMETER_PLUGIN_MEMBER
};

/* The fourteen names, in the order of the list. */
const std::vector<std::string> &PowerMeterEntryPointNames();

/* Looks every entry point up in library; returns the names not found. */
std::vector<std::string> PowerMeterBind(const PluginLibrary &library, PowerMeterPlugin &plugin);

/* ---- Loading --------------------------------------------------------------
 * The plug-in beside the running program, for an empty path; failing that,
 * the one in the folder above (where the Windows zip puts it). */
std::string PowerMeterDefaultPluginPath();

/* Resolves path (empty: the default plug-in), loads it and binds all
 * fourteen entry points. On failure returns false and sets error to what
 * the user needs to read, naming the file: "cannot load plug-in <file>:
 * <reason>" or "<file> is not a power-meter plug-in: missing <names>". */
bool PowerMeterOpen(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin,
                    std::string &error);

/* ---- Identity -------------------------------------------------------------- */
struct PowerMeterDescription {
    std::string name;
    std::string model;
    double powerMinimum, powerMaximum;
    double frequencyMinimum, frequencyMaximum;
    double durationMinimum, durationMaximum;
};
PowerMeterDescription PowerMeterDescribe(const PowerMeterPlugin &plugin);

#endif /* POWERMETER_HOST_POWER_METER_PLUGIN_H */
