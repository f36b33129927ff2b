/*
 * Gives the running program's folder by reading the /proc/self/exe link, or "." when the link
 * cannot be read.
 */
#include "ExecutablePath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ExecutableFolder()
{
    std::error_code failure;
    fs::path self = fs::read_symlink("/proc/self/exe", failure);
    if (failure)
        return ".";
    return self.parent_path().string();
}
