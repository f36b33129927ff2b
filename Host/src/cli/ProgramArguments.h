/* The program's arguments as UTF-8. */
#ifndef POWERMETER_HOST_PROGRAM_ARGUMENTS_H
#define POWERMETER_HOST_PROGRAM_ARGUMENTS_H

#include <string>
#include <vector>

/* argv as it is on POSIX; on Windows the arguments as typed, UTF-16 from
 * the system turned into UTF-8 (the narrow argv holds only what the ANSI
 * code page can spell). */
std::vector<std::string> ProgramArguments(int argc, char **argv);

/* How the platform's shell reads a command going on over the next line:
 * " \\\n" for POSIX shells, " ^\n" for cmd.exe. */
extern const char ProgramLineGoesOn[];

#endif /* POWERMETER_HOST_PROGRAM_ARGUMENTS_H */
