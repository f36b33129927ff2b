/* The fixture of the end-to-end tests: the built powermeter over the
 * simulated sensor, run in a scratch folder of its own. */
#ifndef POWERMETER_TESTS_END_TO_END_FIXTURE_H
#define POWERMETER_TESTS_END_TO_END_FIXTURE_H

#include "Environment.h"
#include "ProgramRun.h"
#include "Scratch.h"

#if defined(_WIN32)
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class EndToEndTest : public ScratchTest {
protected:
    void SetUp() override
    {
        // Readings complete at once and repeat from run to run.
        EnvironmentSimulatedSensor("42");
        ScratchTest::SetUp();
        // Windows also looks for a plug-in's driver in the current folder:
        // run where no driver is.
        previousFolder = fs::current_path();
        fs::current_path(scratch);
    }

    void TearDown() override
    {
        fs::current_path(previousFolder);
        ScratchTest::TearDown();
    }

    ProgramResult run(const std::vector<std::string> &arguments) { return ProgramRun(arguments, scratch); }

    fs::path plugin() const { return ProgramFolder() / POWERMETER_DEFAULT_PLUGIN; }

    fs::path previousFolder;
};

inline bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

inline int Count(const std::string &text, const std::string &part)
{
    int found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// A device that refuses every write: Linux's /dev/full, which Windows
// programs under Wine reach through the Z: drive; "" where there is none.
inline std::string FullDevice()
{
#if defined(_WIN32)
    // Wine's ntdll says who it is; Windows has no such device.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    return wine ? "Z:\\dev\\full" : "";
#else
    return "/dev/full";
#endif
}

#endif /* POWERMETER_TESTS_END_TO_END_FIXTURE_H */
