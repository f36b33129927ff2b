#include "files/OutputFiles.h"

#include "files/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/* Standard output, which no collision concerns. */
bool OutputIsStandard(const std::string &path)
{
    return path.empty() || path == "-";
}

std::string OutputReason(int error)
{
    return std::strerror(error != 0 ? error : EIO);
}

/* A device (/dev/null, a terminal), or a pipe: written into, never
 * replaced, and any number of outputs may share it. */
bool OutputIsDevice(const fs::path &target)
{
    if (FileIsReservedDevice(target))
        return true;
    std::error_code failure;
    fs::file_status status = fs::status(target, failure);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

/* Writes bytes straight into what path names: a device or a pipe, which
 * a rename would replace instead of writing to. */
bool OutputWriteInto(const std::string &path, const std::string &bytes, std::string &error)
{
    errno = 0;
    std::FILE *file = FileOpen(path, "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + OutputReason(errno);
        return false;
    }
    errno = 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    int writeError = errno;
    errno = 0;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + OutputReason(written ? errno : writeError);
        return false;
    }
    return true;
}

} // namespace

std::string OutputFollowLinks(const std::string &path)
{
    fs::path current = fs::u8path(path);
    // As many hops as the system itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code failure;
        if (!fs::is_symlink(fs::symlink_status(current, failure)))
            break;
        fs::path target = fs::read_symlink(current, failure);
        if (failure)
            break;
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return current.u8string();
}

namespace {

/* Whether two paths name the same file: the files themselves are
 * compared (a hard link, a symbolic link, another spelling), or their
 * resolved names when one does not exist yet. */
bool OutputSameFile(const std::string &first, const std::string &second)
{
    fs::path a = fs::u8path(OutputFollowLinks(first));
    fs::path b = fs::u8path(OutputFollowLinks(second));
    std::error_code failure;
    if (fs::exists(a, failure) && fs::exists(b, failure))
        return fs::equivalent(a, b, failure);
    fs::path fullA = fs::weakly_canonical(fs::absolute(a, failure), failure);
    if (failure)
        return false;
    fs::path fullB = fs::weakly_canonical(fs::absolute(b, failure), failure);
    return !failure && fullA == fullB;
}

} // namespace

bool OutputCheckCollisions(const std::vector<OutputUse> &outputs, const std::vector<std::string> &loaded,
                           std::string &error)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputUse &output = outputs[i];
        if (OutputIsStandard(output.path))
            continue;
        // A device (/dev/null) may take every output; a file keeps only one.
        bool shareable = OutputIsDevice(fs::u8path(OutputFollowLinks(output.path)));
        for (std::size_t j = i + 1; j < outputs.size() && !shareable; ++j) {
            if (!OutputIsStandard(outputs[j].path) && OutputSameFile(output.path, outputs[j].path)) {
                error = output.option + " " + output.path + " and " + outputs[j].option + " " + outputs[j].path +
                        " are the same file: one would overwrite the other; nothing was written";
                return false;
            }
        }
        for (const std::string &library : loaded) {
            if (OutputSameFile(output.path, library)) {
                error = output.option + " " + output.path + " is " + fs::u8path(library).filename().u8string() +
                        ", a library this program has loaded: writing it would break the run; nothing was written";
                return false;
            }
        }
    }
    return true;
}

bool OutputReplaceFile(const std::string &path, const std::string &bytes, std::string &error)
{
    fs::path target = fs::u8path(OutputFollowLinks(path));
    std::error_code failure;
    bool existed = fs::exists(target, failure);
    if (OutputIsDevice(target))
        return OutputWriteInto(path, bytes, error);
    std::string kept = existed ? "; the file there before is left as it was" : "";
    fs::path folder = target.parent_path();
    // Beside the target: a rename within one folder replaces it at once.
    fs::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = folder / fs::u8path("." + target.filename().u8string() + "." +
                                        std::to_string(FileProcessId()) + "-" + std::to_string(attempt) + ".tmp");
        errno = 0;
        descriptor = FileCreateNew(temporary);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        error = "cannot write " + path + ": " + OutputReason(errno) + kept;
        return false;
    }
    errno = 0;
    bool written = FileWriteAll(descriptor, bytes);
    int writeError = errno;
    errno = 0;
    // The close is what finds a full disk on some file systems.
    bool closed = FileClose(descriptor) == 0;
    if (!written || !closed) {
        fs::remove(temporary, failure);
        error = "cannot write " + path + ": " + OutputReason(written ? errno : writeError) + kept;
        return false;
    }
    if (existed)
        fs::permissions(temporary, fs::status(target, failure).permissions(), failure);
    std::string why;
    if (!FileRename(temporary, target, why)) {
        fs::remove(temporary, failure);
        error = "cannot write " + path + ": " + why + kept;
        return false;
    }
    return true;
}
