/*
 * Loads plug-ins and looks up libraries on POSIX through dlopen, dlsym, dlinfo and
 * dl_iterate_phdr. A PluginLibrary owns one dlopen handle from open() and releases it in its
 * destructor.
 */
#include "PluginLibrary.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

std::string PluginLibrarySystemMessage(unsigned long code)
{
    // errno values are turned into text with strerror, followed by the number.
    return std::string(std::strerror(static_cast<int>(code))) + " (error " + std::to_string(code) + ")";
}

bool PluginLibrary::open(const fs::path &file, std::string &error, bool &dependencyMissing)
{
    // RTLD_NOW resolves every symbol at load, so a missing symbol fails here rather than at a
    // later call; RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
        // The driver counts as missing only when dlerror's text names the driver file.
        dependencyMissing = error.find(POWERMETER_DRIVER_FILE) != std::string::npos;
        return false;
    }
    handle_ = handle;
    return true;
}

PluginLibrary::~PluginLibrary()
{
    if (handle_ == nullptr)
        return;
    dlclose(handle_);
}

void *PluginLibrary::symbol(const char *name) const
{
    if (handle_ == nullptr)
        return nullptr;
    // Clears any old error so one left by an earlier call is not reported after this lookup.
    dlerror();
    return dlsym(handle_, name);
}

std::string PluginLibraryLoadedPath(const std::string &fileName)
{
    // RTLD_NOLOAD finds a library by the name it was asked for, whichever
    // file that turned out to be; it never loads one.
    void *handle = dlopen(fileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return std::string();
    struct link_map *map = nullptr;
    std::string path;
    // The link map's l_name is the path the loader actually used for the library.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        path = map->l_name;
    // Drops the reference that the RTLD_NOLOAD open added, leaving the library as loaded as
    // before.
    dlclose(handle);
    return path;
}

std::vector<std::string> PluginLibraryLoadedFiles()
{
    std::vector<std::string> files;
    dl_iterate_phdr(
        [](struct dl_phdr_info *info, size_t, void *data) {
            // The program itself has no name here, the vDSO no file.
            if (info->dlpi_name != nullptr && std::strchr(info->dlpi_name, '/') != nullptr)
                static_cast<std::vector<std::string> *>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &files);
    std::error_code failure;
    // The program is added from /proc/self/exe, since the callback skips it.
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (!failure)
        files.push_back(self.string());
    return files;
}
