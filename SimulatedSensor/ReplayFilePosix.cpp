/*
 * Reads the variable with getenv, taking the name as it stands, and opens the file in binary read
 * mode; on failure, error gets strerror's text.
 */
#include "ReplayFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool SimReplayFileNamed(const char *variable, std::string &name)
{
    const char *value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        return false;
    name = value;
    return true;
}

std::FILE *SimReplayFileOpen(const std::string &name, std::string &error)
{
    std::FILE *file = std::fopen(name.c_str(), "rb");
    if (file == nullptr)
        error = std::strerror(errno);
    return file;
}
