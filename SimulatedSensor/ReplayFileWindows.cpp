/*
 * Reads the variable from the process's UTF-16 environment block and converts it to UTF-8 for the
 * replay. The name is converted back to UTF-16 to open the file with _wfopen, so paths that are
 * not ASCII keep their characters.
 */
#include "ReplayFile.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string Utf8(const wchar_t *wide, int length)
{
    // The first call only sizes the result and the second writes it; a failed conversion gives an
    // empty string.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide, length, &text[0], bytes, nullptr, nullptr);
    return text;
}

std::wstring Wide(const std::string &text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

} // namespace

/* From the process's environment block, which every C runtime's putenv
 * updates, in UTF-16. */
bool SimReplayFileNamed(const char *variable, std::string &name)
{
    std::wstring wideName(variable, variable + std::strlen(variable)); /* the names are ASCII */
    std::vector<wchar_t> value(MAX_PATH);
    for (;;) {
        // Returns 0 when the variable is unset or empty. When the buffer is too small it returns
        // the size needed, counting the terminator; when the value fits, it returns the length
        // without it. Example: a 300-character value first returns 301, the buffer grows to 301,
        // and the second call returns 300.
        DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return false;
        if (length < value.size()) {
            name = Utf8(value.data(), static_cast<int>(length));
            // A value that converts to nothing counts as no name.
            return !name.empty();
        }
        value.resize(length);
    }
}

std::FILE *SimReplayFileOpen(const std::string &name, std::string &error)
{
    std::FILE *file = _wfopen(Wide(name).c_str(), L"rb");
    if (file == nullptr)
        error = std::strerror(errno);
    return file;
}
