// Runs the plug-in's entry points with ByteDriver answering, and checks
// every result and every byte printed against what the driver did. Any
// breach stops the process (abort), which is what a fuzzer wants to see.
//
// As a byte string (PluginScriptRun): the first byte of each step picks
// the entry point (% 4: EquipmentSetup, PowerMeterReset, PowerMeterPower,
// the eleven identity entry points); the driver's answers follow (see
// ByteDriver.h). Up to 64 steps.
#ifndef POWERMETER_TESTS_PLUGIN_SCRIPT_H
#define POWERMETER_TESTS_PLUGIN_SCRIPT_H

#include <cstddef>
#include <cstdint>

enum class PluginScriptEntry { Setup, Reset, Reading, Identity };

// Makes ready what the checks need (the output capture); allocates, so call
// it once before anything is counted. PluginScriptRun calls it itself.
void PluginScriptPrepare();

// Starts from a plug-in that has never opened a session, with standard
// output captured until PluginScriptEnd().
void PluginScriptBegin();
void PluginScriptEnd();

// Calls one entry point with ByteDriver answering from its current bytes
// and checks it. Returns what it returned (a reading, or 0/-1 of an open).
double PluginScriptStep(PluginScriptEntry entry);

// Begin, the steps the bytes ask for, End.
void PluginScriptRun(const uint8_t *data, size_t size);

#endif /* POWERMETER_TESTS_PLUGIN_SCRIPT_H */
