/*
 * Finds the folder of the running executable, loads the plug-in file from a given folder and
 * resolves every entry point PluginEntryPoints() lists. A missing entry point gets a null slot, so
 * after a successful load entries[i] matches listed entry i. LoadedDriverPath then asks the
 * process which file it actually took as the driver, and SameFolder lets a caller compare that
 * file's folder with the plug-in's. Windows and POSIX each get their own version of the last four
 * functions.
 */
#include "PluginLibrary.h"

#include "Scenario.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#if defined(_WIN32)
static const char PluginFileName[] = "RohdeSchwarzNRPZ.dll";
#else
static const char PluginFileName[] = "libRohdeSchwarzNRPZ.so";
#endif
/* The build names the driver file: rsnrpz_32 or rsnrpz_64 on Windows. */
static const char DriverFileName[] = RSNRPZ_DRIVER_FILE;

std::string FolderOf(const std::string &path)
{
    // Either separator counts, so Windows and POSIX paths both split. "/a/b/c.so" gives "/a/b", a
    // bare name gives ".", and "/x" gives the empty string.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

#if defined(_WIN32)

std::string ExecutableFolder()
{
    char path[MAX_PATH] = {0};
    // A null module handle asks for the executable's own path.
    GetModuleFileNameA(nullptr, path, sizeof path);
    return FolderOf(path);
}

bool LoadPlugin(const std::string &folder, std::vector<void *> &entries, std::string &error)
{
    std::string path = folder + "\\" + PluginFileName;
    /* No error dialog if a dependency is missing: the test would hang. */
    DWORD oldMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode);
    // With an absolute path this flag makes the loader look for the plug-in's dependencies in the
    // plug-in's own folder, ahead of the executable's folder.
    HMODULE plugin = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Restores the previous mode at once, so only this one load runs without error boxes.
    SetThreadErrorMode(oldMode, nullptr);
    if (plugin == nullptr) {
        error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // A null address is still pushed for a missing name, which keeps each slot at the index of its
    // listed entry point. The library handle is never released, so the addresses found stay
    // usable.
    entries.clear();
    for (const EntryPointInfo &entry : PluginEntryPoints()) {
        void *address = reinterpret_cast<void *>(GetProcAddress(plugin, entry.name));
        if (address == nullptr)
            error += std::string(error.empty() ? "" : ", ") + "missing entry point " + entry.name;
        entries.push_back(address);
    }
    return error.empty();
}

std::string LoadedDriverPath()
{
    // Only looks up a module already in the process and loads nothing, so "" means the plug-in has
    // not pulled the driver in.
    HMODULE driver = GetModuleHandleA(DriverFileName);
    if (driver == nullptr)
        return "";
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(driver, path, sizeof path);
    return path;
}

bool SameFolder(const std::string &a, const std::string &b)
{
    // Compares the strings case-insensitively without resolving them, so two spellings of one
    // folder, such as a relative and an absolute path, compare unequal.
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

#else

std::string ExecutableFolder()
{
    char path[PATH_MAX] = {0};
    // readlink writes no terminator, hence one byte kept free and the explicit '\0' below.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    path[length] = '\0';
    return FolderOf(path);
}

bool LoadPlugin(const std::string &folder, std::vector<void *> &entries, std::string &error)
{
    std::string path = folder + "/" + PluginFileName;
    // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails here
    // rather than at the first call.
    void *plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        error = std::string("cannot load: ") + dlerror();
        return false;
    }
    entries.clear();
    for (const EntryPointInfo &entry : PluginEntryPoints()) {
        void *address = dlsym(plugin, entry.name);
        if (address == nullptr)
            error += std::string(error.empty() ? "" : ", ") + "missing entry point " + entry.name;
        entries.push_back(address);
    }
    return error.empty();
}

std::string LoadedDriverPath()
{
    /* Matches by the name the plug-in asked for, whichever file it was. */
    void *driver = dlopen(DriverFileName, RTLD_LAZY | RTLD_NOLOAD);
    if (driver == nullptr)
        return "";
    Dl_info info{};
    // dladdr on a driver function's address reports the file that defines it, which is the file
    // the loader chose.
    void *operation = dlsym(driver, "rsnrpz_init");
    std::string path;
    if (operation != nullptr && dladdr(operation, &info) != 0 && info.dli_fname != nullptr)
        path = info.dli_fname;
    // Balances the reference that the RTLD_NOLOAD open added.
    dlclose(driver);
    return path;
}

bool SameFolder(const std::string &a, const std::string &b)
{
    char realA[PATH_MAX];
    char realB[PATH_MAX];
    // realpath resolves links, "." and "..", and it fails for a path that does not exist; such a
    // path counts as a different folder.
    if (realpath(a.c_str(), realA) == nullptr || realpath(b.c_str(), realB) == nullptr)
        return false;
    return std::string(realA) == realB;
}

#endif
