#include "PluginLibrary.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#include <tlhelp32.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace fs = std::filesystem;

#if defined(_WIN32)
std::string PluginLibrarySystemMessage(unsigned long code)
{
    char *text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    std::string message(text != nullptr ? text : "", length);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                                message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "unknown error";
    return message + " (error " + std::to_string(code) + ")";
}
#endif

/* The loader's own messages rarely say which dependency is missing; the
 * usual one is the driver, so say whether it is beside the plug-in. */
static std::string PluginLibraryDriverHint(const fs::path &plugin, const std::string &given)
{
    std::error_code ignored;
    fs::path driver = plugin.parent_path() / POWERMETER_DRIVER_FILE;
    if (fs::exists(driver, ignored))
        return std::string();
    // The folder as the user named it.
    fs::path folder = fs::u8path(given).parent_path();
    return "; the driver " + std::string(POWERMETER_DRIVER_FILE) + " is not beside the plug-in in " +
           (folder.empty() ? std::string(".") : folder.u8string());
}

PluginLibrary::~PluginLibrary()
{
    if (handle_ == nullptr)
        return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

bool PluginLibrary::load(const std::string &path, std::string &error)
{
    std::error_code failure;
    // An absolute path keeps the system from searching its own folders for
    // the plug-in, and lets Windows search the plug-in's folder for the driver.
    fs::path file = fs::absolute(fs::u8path(path), failure);
    if (failure) {
        error = failure.message();
        return false;
    }
    if (!fs::exists(file, failure)) {
        error = "no such file";
        return false;
    }
    if (fs::is_directory(file, failure)) {
        error = "is a folder, not a library";
        return false;
    }

#if defined(_WIN32)
    // No "missing DLL" dialog box: a missing file is an error message here.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE module = LoadLibraryExW(file.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    DWORD code = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) {
        error = PluginLibrarySystemMessage(code);
        if (code == ERROR_MOD_NOT_FOUND)
            error += PluginLibraryDriverHint(file, path);
        return false;
    }
    handle_ = module;
#else
    void *handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
        if (error.find(POWERMETER_DRIVER_FILE) != std::string::npos)
            error += PluginLibraryDriverHint(file, path);
        return false;
    }
    handle_ = handle;
#endif
    return true;
}

void *PluginLibrary::symbol(const char *name) const
{
    if (handle_ == nullptr)
        return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    dlerror();
    return dlsym(handle_, name);
#endif
}

std::string PluginLibraryLoadedPath(const std::string &fileName)
{
#if defined(_WIN32)
    HMODULE module = GetModuleHandleW(fs::u8path(fileName).wstring().c_str());
    if (module == nullptr)
        return std::string();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return fs::path(std::wstring(buffer.data(), length)).u8string();
        buffer.resize(buffer.size() * 2);
    }
#else
    // RTLD_NOLOAD finds a library by the name it was asked for, whichever
    // file that turned out to be; it never loads one.
    void *handle = dlopen(fileName.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return std::string();
    struct link_map *map = nullptr;
    std::string path;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr)
        path = map->l_name;
    dlclose(handle);
    return path;
#endif
}

std::vector<std::string> PluginLibraryLoadedFiles()
{
    std::vector<std::string> files;
#if defined(_WIN32)
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return files;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        files.push_back(fs::path(module.szExePath).u8string());
    CloseHandle(snapshot);
#else
    dl_iterate_phdr(
        [](struct dl_phdr_info *info, size_t, void *data) {
            // The program itself has no name here, the vDSO no file.
            if (info->dlpi_name != nullptr && std::strchr(info->dlpi_name, '/') != nullptr)
                static_cast<std::vector<std::string> *>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &files);
    std::error_code failure;
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (!failure)
        files.push_back(self.string());
#endif
    return files;
}
