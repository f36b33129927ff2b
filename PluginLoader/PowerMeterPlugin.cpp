/*
 * Binds a power-meter plug-in and reads its identity. The entry-point list macro is expanded into
 * name strings and into one symbol lookup per member, PowerMeterOpen picks the file (the default
 * plug-in for an empty path), loads it through PluginLibrary and fails when any name is missing,
 * and PowerMeterDescribe then calls the bound text and limit functions, treating missing ones as
 * empty text or NaN.
 */
#include "PowerMeterPlugin.h"

#include "ExecutablePath.h"
#include "Utf8Path.h"

#include <cmath>
#include <filesystem>

namespace {

// The target is always assigned, so after binding a member is nullptr exactly when its name was
// added to missing.
template <typename Function>
void PowerMeterBindOne(const PluginLibrary &library, const char *name, Function &target,
                       std::vector<std::string> &missing)
{
    void *address = library.symbol(name);
    target = reinterpret_cast<Function>(address);
    if (address == nullptr)
        missing.push_back(name);
}

std::string PowerMeterText(PowerMeterTextFunction function)
{
    // A missing function gives "", while one that returns null gives "(null)", so the two cases
    // stay apart.
    if (function == nullptr)
        return std::string();
    const char *text = function();
    return text != nullptr ? text : "(null)";
}

double PowerMeterLimit(PowerMeterLimitFunction function)
{
    // A missing limit function gives NaN rather than a number that could pass for a real limit.
    return function != nullptr ? function() : std::nan("");
}

} // namespace

const std::vector<std::string> &PowerMeterEntryPointNames()
{
// Each entry of the list expands to its name as a string literal, keeping the list's order.
#define POWERMETER_PLUGIN_NAME(name, type) #name,
    static const std::vector<std::string> names = {POWERMETER_ENTRY_POINTS(POWERMETER_PLUGIN_NAME)};
#undef POWERMETER_PLUGIN_NAME
    return names;
}

std::vector<std::string> PowerMeterBind(const PluginLibrary &library, PowerMeterPlugin &plugin)
{
    std::vector<std::string> missing;
// One lookup per entry point; missing names are collected in the list's order.
#define POWERMETER_PLUGIN_BIND(name, type) PowerMeterBindOne(library, #name, plugin.name, missing);
    POWERMETER_ENTRY_POINTS(POWERMETER_PLUGIN_BIND)
#undef POWERMETER_PLUGIN_BIND
    return missing;
}

std::string PowerMeterDefaultPluginPath()
{
    namespace fs = std::filesystem;
    fs::path folder = PathFromUtf8(ExecutableFolder());
    fs::path beside = folder / POWERMETER_DEFAULT_PLUGIN;
    // The Windows zip keeps the program in tools/, below the plug-in.
    fs::path above = folder.parent_path() / POWERMETER_DEFAULT_PLUGIN;
    std::error_code ignored;
    // The folder above wins only when no plug-in is beside the program and one exists above; when
    // neither exists, the path beside the program is returned, so the load error names that
    // location.
    if (!fs::exists(beside, ignored) && fs::exists(above, ignored))
        return Utf8FromPath(above);
    return Utf8FromPath(beside);
}

bool PowerMeterOpen(const std::string &path, PluginLibrary &library, PowerMeterPlugin &plugin, std::string &error)
{
    // An empty path means the default plug-in.
    std::string file = path.empty() ? PowerMeterDefaultPluginPath() : path;
    std::string reason;
    if (!library.load(file, reason)) {
        error = "cannot load plug-in " + file + ": " + reason;
        return false;
    }
    std::vector<std::string> missing = PowerMeterBind(library, plugin);
    if (!missing.empty()) {
        std::string list;
        for (const std::string &name : missing)
            list += (list.empty() ? "" : ", ") + name;
        error = file + " is not a power-meter plug-in: missing " + list;
        return false;
    }
    return true;
}

PowerMeterDescription PowerMeterDescribe(const PowerMeterPlugin &plugin)
{
    PowerMeterDescription description;
    description.name = PowerMeterText(plugin.EquipmentName);
    description.model = PowerMeterText(plugin.PowerMeterModel);
    // Each limit is NaN when the plug-in lacks that function.
    description.powerMinimum = PowerMeterLimit(plugin.PowerMeterPowerMinimum);
    description.powerMaximum = PowerMeterLimit(plugin.PowerMeterPowerMaximum);
    description.frequencyMinimum = PowerMeterLimit(plugin.PowerMeterFrequencyMinimum);
    description.frequencyMaximum = PowerMeterLimit(plugin.PowerMeterFrequencyMaximum);
    description.durationMinimum = PowerMeterLimit(plugin.PowerMeterDurationMinimum);
    description.durationMaximum = PowerMeterLimit(plugin.PowerMeterDurationMaximum);
    return description;
}
