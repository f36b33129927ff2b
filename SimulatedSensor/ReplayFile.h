/* A file the simulated sensor reads (the recording RSNRPZ_SIM_REPLAY
 * names, the levels RSNRPZ_SIM_TRACE names), opened as the operating
 * system names files: Windows paths from the environment are Unicode. */
#ifndef POWERMETER_SIMULATOR_REPLAY_FILE_H
#define POWERMETER_SIMULATOR_REPLAY_FILE_H

#include <cstdio>
#include <string>

/* Whether the variable holds a name (set, not empty); name gets it in
 * UTF-8. */
bool SimReplayFileNamed(const char *variable, std::string &name);

/* The file opened for reading, or nullptr with error saying why. */
std::FILE *SimReplayFileOpen(const std::string &name, std::string &error);

#endif /* POWERMETER_SIMULATOR_REPLAY_FILE_H */
