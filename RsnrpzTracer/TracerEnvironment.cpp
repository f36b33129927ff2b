/*
 * Reads one of the tracer's variables and treats an empty value as unset. On Windows it reads the
 * wide environment block, growing the buffer until the value fits, and converts the result to
 * UTF-8. Elsewhere it uses getenv.
 */
#include "TracerEnvironment.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#else
#include <cstdlib>
#endif

bool TracerEnvironmentValue(const char *name, std::string &value)
{
    value.clear();
#if defined(_WIN32)
    /* The names are ASCII. */
    std::wstring wideName(name, name + std::char_traits<char>::length(name));
    std::vector<wchar_t> wide(MAX_PATH);
    for (;;) {
        DWORD length = GetEnvironmentVariableW(wideName.c_str(), wide.data(), static_cast<DWORD>(wide.size()));
        if (length == 0)
            return false;
        // A value that fits returns its length without the terminator. One that doesn't fit
        // returns the size it needs, which is at least the buffer's size, so the loop resizes to
        // that size and asks again.
        if (length < wide.size()) {
            int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), nullptr, 0,
                                            nullptr, nullptr);
            value.resize(static_cast<size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(length), &value[0], bytes, nullptr,
                                nullptr);
            // An empty conversion counts as unset.
            return !value.empty();
        }
        wide.resize(length);
    }
#else
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return false;
    value = text;
    return true;
#endif
}
