/*
 * These are the platform file operations on POSIX systems, thin wrappers over open, fstat, flock,
 * lseek and dup2 that leave errno meaningful for callers. Identity checks compare the device and
 * inode a stream had when opened with those its path leads to later. Files written whole are
 * created exclusively and synced before the rename. Named streams (FIFOs, devices, /proc and
 * /dev/fd paths) are opened without blocking while no reader is there.
 */
#include "files/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE *FileOpen(const std::string &path, const char *mode)
{
    return std::fopen(path.c_str(), mode);
}

long long FileEnd(std::FILE *stream)
{
    return lseek(fileno(stream), 0, SEEK_END);
}

// A failed cut resets errno, so that a later message does not report it as its own.
void FileTruncate(std::FILE *stream, long long size)
{
    // A device (/dev/full) cannot be cut back; nothing of it is kept anyway.
    if (ftruncate(fileno(stream), static_cast<off_t>(size)) != 0)
        errno = 0;
}

bool FileLock(std::FILE *stream)
{
    int result = 0;
    // flock waits for the exclusive lock; a signal that breaks the wait retries it rather than
    // failing.
    do
        result = flock(fileno(stream), LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

void FileUnlock(std::FILE *stream)
{
    flock(fileno(stream), LOCK_UN);
}

FileIdentity FileIdentityOf(std::FILE *stream)
{
    FileIdentity identity;
    struct stat opened {};
    if (fstat(fileno(stream), &opened) == 0) {
        identity.device = opened.st_dev;
        identity.inode = opened.st_ino;
    }
    return identity;
}

bool FileStillAt(std::FILE *stream, const std::string &path, const FileIdentity &identity)
{
    struct stat opened {};
    struct stat named {};
    // A file that still has links, or whose fstat failed, is looked up by path. A stat failure
    // other than ENOENT or ENOTDIR cannot tell, so the file counts as still there. A file with no
    // links left was deleted.
    if (fstat(fileno(stream), &opened) != 0 || opened.st_nlink > 0) {
        // Still linked somewhere; is it still at its name?
        if (stat(path.c_str(), &named) != 0)
            return errno != ENOENT && errno != ENOTDIR;
        return named.st_dev == identity.device && named.st_ino == identity.inode;
    }
    return false;
}

void FileBinaryMode(std::FILE *)
{
}

bool FileIsReservedDevice(const std::filesystem::path &)
{
    return false;
}

int FileCreateNew(const std::filesystem::path &file)
{
    // O_EXCL makes creation fail when the file already exists; the umask narrows mode 0666.
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool FileWriteAll(int descriptor, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (wrote <= 0)
            return false;
        // Short writes loop for the rest. After the loop, fsync's EINVAL (a descriptor that cannot
        // be synced) still counts as success.
        done += static_cast<std::size_t>(wrote);
    }
    // The rename must not reach the disk before the bytes do.
    return fsync(descriptor) == 0 || errno == EINVAL;
}

int FileClose(int descriptor)
{
    return ::close(descriptor);
}

bool FileRename(const std::filesystem::path &from, const std::filesystem::path &to, std::string &why)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    why = std::strerror(errno);
    return false;
}

int FileProcessId()
{
    return static_cast<int>(getpid());
}

bool FileDescriptorIsOpen(int descriptor)
{
    // Only EBADF means closed; any other failure of F_GETFD counts as open.
    return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}

int FileOpenNull(bool forWriting)
{
    return ::open("/dev/null", forWriting ? O_WRONLY : O_RDONLY);
}

int FileMoveDescriptor(int from, int to)
{
    // With equal numbers, closing from would close the target too.
    if (from == to)
        return to;
    int moved = dup2(from, to);
    close(from);
    return moved;
}

bool FileStreamDetached(std::FILE *)
{
    return false;
}

bool FileIsStream(const std::string &path)
{
    // Named descriptors lead through /proc to "pipe:[N]" and the like,
    // which no path reaches: they are written as named.
    for (const char *prefix : {"/dev/fd/", "/proc/"}) {
        // rfind at position 0 is a prefix test.
        if (path.rfind(prefix, 0) == 0)
            return true;
    }
    if (path == "/dev/stdout" || path == "/dev/stderr")
        return true;
    struct stat named {};
    // Anything that exists and is neither a regular file nor a folder (a FIFO, device or socket)
    // is written as a stream.
    return stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode);
}

std::FILE *FileOpenStream(const std::string &path, const std::function<bool()> &keepWaiting)
{
    // Without a reader a FIFO's open would block where no signal ends it
    // (it is restarted): asked without blocking, again until one comes.
    int descriptor = -1;
    for (;;) {
        descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // ENXIO from a non-blocking write-only open means the FIFO has no reader yet. The loop
        // tries again every 20 ms until a reader comes or keepWaiting says stop, which returns
        // null with errno EINTR.
        if (descriptor >= 0 || errno != ENXIO)
            break;
        if (keepWaiting && !keepWaiting()) {
            errno = EINTR;
            return nullptr;
        }
        usleep(20 * 1000);
    }
    if (descriptor < 0)
        return nullptr;
    // Once open, blocking is restored, so that writes wait for a slow reader rather than failing
    // with EAGAIN.
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE *stream = fdopen(descriptor, "w");
    if (stream == nullptr) {
        // errno is kept across close, so that the caller sees why fdopen failed.
        int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return stream;
}

// The device and inode of descriptor 1; both stay zero when fstat fails.
FileIdentity FileIdentityOfStandardOutput()
{
    FileIdentity identity;
    struct stat out {};
    if (fstat(1, &out) == 0) {
        identity.device = out.st_dev;
        identity.inode = out.st_ino;
    }
    return identity;
}

void FileRemoveAtOnce(const char *path)
{
    unlink(path);
}

bool FileDescriptorIsTerminal(int descriptor)
{
    return isatty(descriptor) != 0;
}

// EIO and ENXIO are counted as a hang-up.
bool FileErrorIsHangUp(int error)
{
    return error == EIO || error == ENXIO;
}
