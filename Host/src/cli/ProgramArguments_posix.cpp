/*
 * argv is copied unchanged; a command line goes on after a backslash.
 */
#include "cli/ProgramArguments.h"

std::vector<std::string> ProgramArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

const char ProgramLineGoesOn[] = " \\\n";
