#include "files/OutputFiles.h"

#include "files/FileSystem.h"
#include "Utf8Path.h"

#include <algorithm>
#include <atomic>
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
    return FileIsStream(Utf8FromPath(target));
}

/* Writes bytes straight into what path names: a device or a pipe, which
 * a rename would replace instead of writing to. */
bool OutputWriteInto(const std::string &path, const std::string &bytes, std::string &error,
                     const std::function<bool()> &keepWaiting)
{
    errno = 0;
    std::FILE *file = FileOpenStream(path, keepWaiting);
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

/* The temporary file being written, for "quit at once" to remove: plain
 * bytes a signal handler may read, set only while none is in use. */
char OutputUnfinished[4096];
std::atomic<bool> OutputUnfinishedSet(false);

void OutputMarkUnfinished(const fs::path &temporary)
{
    std::string name = Utf8FromPath(temporary);
    if (name.size() >= sizeof OutputUnfinished)
        return;
    std::memcpy(OutputUnfinished, name.c_str(), name.size() + 1);
    OutputUnfinishedSet = true;
}

void OutputMarkFinished()
{
    OutputUnfinishedSet = false;
}

/* The temporary name beside a final one: hidden, this process's, and never
 * longer than the final name once that is longer than the marks, so that
 * it fits wherever the final one does. */
std::string OutputTemporaryName(const std::string &name, int attempt)
{
    std::string marks = "." + std::to_string(FileProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    std::string kept = name;
    if (name.size() > marks.size() + 8) {
        std::size_t room = name.size() - marks.size() - 1;
        // Cut on a character's first byte: the name stays UTF-8.
        while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80)
            --room;
        kept = name.substr(0, room);
    }
    return "." + kept + marks;
}

} // namespace

void OutputRemoveUnfinished()
{
    if (OutputUnfinishedSet.load())
        FileRemoveAtOnce(OutputUnfinished);
}

std::string OutputTemporaryNameForTest(const std::string &name, int attempt)
{
    return OutputTemporaryName(name, attempt);
}

std::string OutputFollowLinks(const std::string &path)
{
    if (FileIsStream(path))
        return path;
    fs::path current = PathFromUtf8(path);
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
    return Utf8FromPath(current);
}

namespace {

/* Whether two paths name the same file: the files themselves are
 * compared (a hard link, a symbolic link, another spelling), or their
 * resolved names when one does not exist yet. */
bool OutputSameFile(const std::string &first, const std::string &second)
{
    fs::path a = PathFromUtf8(OutputFollowLinks(first));
    fs::path b = PathFromUtf8(OutputFollowLinks(second));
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
        bool shareable = OutputIsDevice(PathFromUtf8(OutputFollowLinks(output.path)));
        for (std::size_t j = i + 1; j < outputs.size() && !shareable; ++j) {
            if (!OutputIsStandard(outputs[j].path) && OutputSameFile(output.path, outputs[j].path)) {
                error = output.option + " " + output.path + " and " + outputs[j].option + " " + outputs[j].path +
                        " are the same file: one would overwrite the other; nothing was written";
                return false;
            }
        }
        for (const std::string &library : loaded) {
            if (OutputSameFile(output.path, library)) {
                error = output.option + " " + output.path + " is " + Utf8FromPath(PathFromUtf8(library).filename()) +
                        ", a library this program has loaded: writing it would break the run; nothing was written";
                return false;
            }
        }
    }
    return true;
}

bool OutputReplaceFile(const std::string &path, const std::string &bytes, std::string &error,
                       const std::function<bool()> &keepWaiting)
{
    fs::path target = PathFromUtf8(OutputFollowLinks(path));
    std::error_code failure;
    if (OutputIsDevice(target))
        return OutputWriteInto(path, bytes, error, keepWaiting);
    bool existed = fs::exists(target, failure);
    std::string kept = existed ? "; the file there before is left as it was" : "";
    fs::path folder = target.parent_path();
    // Beside the target: a rename within one folder replaces it at once.
    fs::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = folder / PathFromUtf8(OutputTemporaryName(Utf8FromPath(target.filename()), attempt));
        errno = 0;
        OutputMarkUnfinished(temporary);
        descriptor = FileCreateNew(temporary);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        OutputMarkFinished();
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
        OutputMarkFinished();
        error = "cannot write " + path + ": " + OutputReason(written ? errno : writeError) + kept;
        return false;
    }
    if (existed)
        fs::permissions(temporary, fs::status(target, failure).permissions(), failure);
    std::string why;
    bool renamed = FileRename(temporary, target, why);
    OutputMarkFinished();
    if (!renamed) {
        fs::remove(temporary, failure);
        error = "cannot write " + path + ": " + why + kept;
        return false;
    }
    return true;
}
