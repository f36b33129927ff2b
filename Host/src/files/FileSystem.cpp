/*
 * Opens a file to read back in binary, and turns a folder or a failed open into a message naming
 * the path.
 */
#include "files/FileSystem.h"

#include "Utf8Path.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

std::FILE *FileOpenForReading(const std::string &path, std::string &error)
{
    std::error_code ignored;
    if (fs::is_directory(PathFromUtf8(path), ignored)) {
        error = "cannot read " + path + ": it is a folder";
        return nullptr;
    }
    // Cleared, so that ENOENT is reported when fopen leaves errno at zero.
    errno = 0;
    std::FILE *file = FileOpen(path, "rb");
    if (file == nullptr)
        error = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
    return file;
}
