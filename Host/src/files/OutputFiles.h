/* Rules every command that writes files keeps: no two outputs and no
 * loaded library named by one file, writes go through symbolic links as a
 * shell's ">" does, and a whole file (a chart) replaces the old one only
 * once it is complete. */
#ifndef POWERMETER_HOST_OUTPUT_FILES_H
#define POWERMETER_HOST_OUTPUT_FILES_H

#include <string>
#include <vector>

/* The file a write to path reaches: path with every symbolic link along
 * its last part followed, a dangling one's target included. Paths are
 * UTF-8. */
std::string OutputFollowLinks(const std::string &path);

/* One file a command will write, with the option that named it, for
 * messages: {"-o", "log.csv"}. An empty path or "-" is standard output. */
struct OutputUse {
    std::string option;
    std::string path;
};

/* Refuses, before anything is written, two outputs that are one file and
 * an output that is a library (or the program) this process has loaded:
 * error names both. */
bool OutputCheckCollisions(const std::vector<OutputUse> &outputs, const std::vector<std::string> &loaded,
                           std::string &error);

/* Writes bytes to a new file beside path's target and renames it over
 * the target only once every byte reached it; on failure the old file is
 * left as it was, the new one removed, and error says so. */
bool OutputReplaceFile(const std::string &path, const std::string &bytes, std::string &error);

#endif /* POWERMETER_HOST_OUTPUT_FILES_H */
