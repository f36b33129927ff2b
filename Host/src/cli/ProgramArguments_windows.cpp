/*
 * Rebuilds the arguments from the wide command line and turns each into UTF-8. If the command line
 * cannot be split, or yields no arguments, the narrow argv is used instead.
 */
#include "cli/ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        // With length -1 the size counted includes the terminating NUL, which is cut below. A
        // failed conversion leaves one NUL, so that argument becomes empty.
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &text[0], size, nullptr, nullptr);
        text.resize(text.size() - 1); // the terminating NUL
        arguments.push_back(text);
    }
    LocalFree(wide);
    return arguments.empty() ? std::vector<std::string>(argv, argv + argc) : arguments;
}

const char ProgramLineGoesOn[] = " ^\n";
