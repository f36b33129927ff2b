/*
 * POSIX side of the capture system: plain wrappers over dup, dup2, close, pread and ftruncate,
 * plus the opening of a file that captured output is written to through one descriptor and read
 * back at offsets through another. On Linux a file in memory is tried first, and otherwise a
 * temporary file in $TMPDIR or /tmp is opened as a pair and unlinked at once. This side never uses
 * a pipe and never leaves a name in removeAtClose, so CaptureTakeFromPipe has nothing to do.
 */
#include "StdoutCaptureSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif

int CaptureDuplicate(int descriptor) { return dup(descriptor); }
int CaptureMove(int from, int to) { return dup2(from, to); }
int CaptureClose(int descriptor) { return ::close(descriptor); }

int CaptureReadAt(int descriptor, char *bytes, unsigned size, long long offset)
{
    // pread leaves the descriptor's own offset alone, so the reader needs no seek between reads.
    return static_cast<int>(pread(descriptor, bytes, size, static_cast<off_t>(offset)));
}

int CaptureEmpty(int descriptor) { return ftruncate(descriptor, 0); }

int CaptureOpenWriter(const std::string &path, bool truncate)
{
    // Mode 0600 limits a newly made file to its owner.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0600);
}

int CaptureOpenReader(const std::string &path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

bool CaptureOpenAnonymous(std::size_t, int &writer, int &reader, bool &pipe, std::string &removeAtClose,
                          std::string &error)
{
    pipe = false;
    removeAtClose.clear();
#if defined(__linux__)
    // Memory, not a folder: a full or unwritable $TMPDIR cannot stop it.
    int memory = memfd_create("powermeter-plugin-output", MFD_CLOEXEC);
    if (memory >= 0) {
        // Appending: after the file is emptied, writes start again at 0.
        int flags = fcntl(memory, F_GETFL);
        writer = memory;
        // O_APPEND lives on the open file that dup shares, so it holds for both descriptors.
        reader = flags >= 0 && fcntl(memory, F_SETFL, flags | O_APPEND) == 0 ? dup(memory) : -1;
        // dup does not copy FD_CLOEXEC to the new descriptor, so it is set again here.
        if (reader >= 0 && fcntl(reader, F_SETFD, FD_CLOEXEC) == 0)
            return true;
        error = std::string("cannot make a file in memory for the plug-in's output: ") + std::strerror(errno);
        ::close(memory);
        if (reader >= 0)
            ::close(reader);
        writer = reader = -1;
        return false;
    }
#endif
    const char *folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                          "/powermeter-output-XXXXXX";
    // mkstemp rewrites the XXXXXX in the string itself, which is why a writable buffer is passed.
    int made = mkstemp(&pattern[0]);
    if (made < 0) {
        // The text up to the last '/' is the folder that was tried.
        error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) +
                " for the plug-in's output: " + std::strerror(errno);
        return false;
    }
    ::close(made);
    bool opened = CaptureOpenPair(pattern, false, writer, reader);
    if (!opened)
        error = "cannot open " + pattern + " for the plug-in's output: " + std::strerror(errno);
    // Both descriptors keep the file; its name is not needed any more.
    unlink(pattern.c_str());
    return opened;
}

void CaptureTakeFromPipe(int, std::string &) {}

void CaptureRemove(const std::string &path) { unlink(path.c_str()); }
