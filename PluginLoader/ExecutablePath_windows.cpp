/*
 * Gives the running program's folder from its Windows module file name, converted to UTF-8, or "."
 * when the name cannot be had.
 */
#include "ExecutablePath.h"

#include "Utf8Path.h"

#include <filesystem>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;

std::string ExecutableFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return ".";
        // Only a length below the buffer size is complete; a full buffer doubles and the call
        // repeats.
        if (length < buffer.size())
            return Utf8FromPath(fs::path(std::wstring(buffer.data(), length)).parent_path());
        buffer.resize(buffer.size() * 2);
    }
}
