/*
 * Loads plug-ins and looks up loaded modules on Windows through LoadLibraryExW, GetProcAddress,
 * GetModuleHandleW and a Toolhelp module snapshot. A PluginLibrary owns one module handle from
 * open() and frees it in its destructor, and each path is converted between wide strings and UTF-8
 * at this boundary.
 */
#include "PluginLibrary.h"

#include "Utf8Path.h"

#include <filesystem>
#include <vector>
#include <windows.h>
#include <tlhelp32.h>

namespace fs = std::filesystem;

std::string PluginLibrarySystemMessage(unsigned long code)
{
    char *text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<char *>(&text), 0, nullptr);
    // FormatMessageA allocated the text and returned its length; with no text the length is 0 and
    // the message starts empty.
    std::string message(text != nullptr ? text : "", length);
    LocalFree(text);
    // Trailing line breaks, periods and spaces are stripped so the code follows directly: "Access
    // is denied.\r\n" becomes "Access is denied (error 5)".
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                                message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (message.empty())
        message = "unknown error";
    return message + " (error " + std::to_string(code) + ")";
}

bool PluginLibrary::open(const fs::path &file, std::string &error, bool &dependencyMissing)
{
    // No "missing DLL" dialog box: a missing file is an error message here.
    DWORD previousMode = 0;
    // Applies to this thread only, and the previous mode is restored right after the load.
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    // With an absolute path, LOAD_WITH_ALTERED_SEARCH_PATH looks for dependencies in the plug-in's
    // own folder first.
    HMODULE module = LoadLibraryExW(file.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Read before SetThreadErrorMode, which could otherwise change the last error.
    DWORD code = GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (module == nullptr) {
        error = PluginLibrarySystemMessage(code);
        // ERROR_MOD_NOT_FOUND for a file that is known to exist means a module it depends on was
        // not found.
        dependencyMissing = code == ERROR_MOD_NOT_FOUND;
        return false;
    }
    handle_ = module;
    return true;
}

PluginLibrary::~PluginLibrary()
{
    if (handle_ == nullptr)
        return;
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void *PluginLibrary::symbol(const char *name) const
{
    if (handle_ == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string PluginLibraryLoadedPath(const std::string &fileName)
{
    // GetModuleHandleW finds only modules already loaded and adds no reference, so nothing has to
    // be freed afterwards.
    HMODULE module = GetModuleHandleW(PathFromUtf8(fileName).wstring().c_str());
    if (module == nullptr)
        return std::string();
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        // As with the program's own path, a full buffer means the name was cut short, so the
        // buffer doubles and the call repeats.
        if (length < buffer.size())
            return Utf8FromPath(fs::path(std::wstring(buffer.data(), length)));
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> PluginLibraryLoadedFiles()
{
    std::vector<std::string> files;
    // Process id 0 takes the current process; its module list includes the program's own file.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return files;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    // Every module's full path is collected; an empty list comes back when the snapshot fails.
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
        files.push_back(Utf8FromPath(fs::path(module.szExePath)));
    CloseHandle(snapshot);
    return files;
}
