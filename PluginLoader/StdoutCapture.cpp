#include "StdoutCapture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#if defined(_WIN32)
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#endif

namespace {

/* Enough for everything one plug-in call can print (200 failed polls of a
 * 262-byte line each), so taking allocates nothing after open(). */
constexpr std::size_t CaptureRoom = 1 << 20;

/* An anonymous file is emptied once this much has been taken, so that a
 * run of days does not fill the disk with lines already shown. */
constexpr long long CaptureRewindAfter = 1 << 20;

#if defined(_WIN32)
int CaptureDuplicate(int descriptor) { return _dup(descriptor); }
int CaptureMove(int from, int to) { return _dup2(from, to); }
int CaptureClose(int descriptor) { return _close(descriptor); }
/* Reads at an offset. Seeking also clears the end-of-file mark that
 * stops msvcrt's _read. */
int CaptureReadAt(int descriptor, char *bytes, unsigned size, long long offset)
{
    if (_lseeki64(descriptor, offset, SEEK_SET) < 0)
        return -1;
    return _read(descriptor, bytes, size);
}
int CaptureEmpty(int descriptor) { return _chsize(descriptor, 0); }
#else
int CaptureDuplicate(int descriptor) { return dup(descriptor); }
int CaptureMove(int from, int to) { return dup2(from, to); }
int CaptureClose(int descriptor) { return ::close(descriptor); }
int CaptureReadAt(int descriptor, char *bytes, unsigned size, long long offset)
{
    return static_cast<int>(pread(descriptor, bytes, size, static_cast<off_t>(offset)));
}
int CaptureEmpty(int descriptor) { return ftruncate(descriptor, 0); }
#endif

/* Opens path twice: a writer that always appends, and a reader with an
 * offset of its own. */
bool CaptureOpenPair(const std::string &path, bool truncate, int &writer, int &reader, std::string &error)
{
#if defined(_WIN32)
    std::wstring wide = std::filesystem::u8path(path).wstring();
    int flags = _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | (truncate ? _O_TRUNC : 0);
    writer = _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
    if (writer >= 0)
        reader = _wopen(wide.c_str(), _O_RDONLY | _O_BINARY);
#else
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    writer = ::open(path.c_str(), flags, 0600);
    if (writer >= 0)
        reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
    if (writer < 0 || reader < 0) {
        error = "cannot open " + path + " for the plug-in's output: " + std::strerror(errno);
        if (writer >= 0)
            CaptureClose(writer);
        writer = reader = -1;
        return false;
    }
    return true;
}

} // namespace

StdoutCapture::~StdoutCapture()
{
    close();
}

bool StdoutCapture::open(std::string &error, const std::string &keepAt)
{
    close();
    buffer_.reserve(CaptureRoom);
    taken_ = 0;
    temporary_ = keepAt.empty();
    if (!temporary_)
        return CaptureOpenPair(keepAt, true, writer_, reader_, error);

#if defined(_WIN32)
    wchar_t folder[MAX_PATH + 1];
    wchar_t file[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"pm", 0, file) == 0) {
        DWORD code = GetLastError();
        // No temporary folder to write in: a pipe, roomy enough for all
        // one call can print, does the same.
        int ends[2];
        if (_pipe(ends, static_cast<unsigned>(CaptureRoom), _O_BINARY | _O_NOINHERIT) == 0) {
            reader_ = ends[0];
            writer_ = ends[1];
            pipe_ = true;
            return true;
        }
        error = "cannot make a temporary file or a pipe for the plug-in's output (error " + std::to_string(code) + ")";
        return false;
    }
    removeAtClose_ = std::filesystem::path(file).u8string();
    if (!CaptureOpenPair(removeAtClose_, true, writer_, reader_, error)) {
        DeleteFileW(file);
        removeAtClose_.clear();
        return false;
    }
    return true;
#else
#if defined(__linux__)
    // Memory, not a folder: a full or unwritable $TMPDIR cannot stop it.
    int memory = memfd_create("powermeter-plugin-output", MFD_CLOEXEC);
    if (memory >= 0) {
        // Appending: after the file is emptied, writes start again at 0.
        int flags = fcntl(memory, F_GETFL);
        writer_ = memory;
        reader_ = flags >= 0 && fcntl(memory, F_SETFL, flags | O_APPEND) == 0 ? dup(memory) : -1;
        if (reader_ >= 0 && fcntl(reader_, F_SETFD, FD_CLOEXEC) == 0)
            return true;
        error = std::string("cannot make a file in memory for the plug-in's output: ") + std::strerror(errno);
        CaptureClose(memory);
        if (reader_ >= 0)
            CaptureClose(reader_);
        writer_ = reader_ = -1;
        return false;
    }
#endif
    const char *folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                          "/powermeter-output-XXXXXX";
    int made = mkstemp(&pattern[0]);
    if (made < 0) {
        error = "cannot make a temporary file in " + pattern.substr(0, pattern.rfind('/')) +
                " for the plug-in's output: " + std::strerror(errno);
        return false;
    }
    ::close(made);
    bool opened = CaptureOpenPair(pattern, false, writer_, reader_, error);
    // Both descriptors keep the file; its name is not needed any more.
    unlink(pattern.c_str());
    return opened;
#endif
}

void StdoutCapture::divert(int descriptor)
{
    close();
    divertTo_ = descriptor;
}

void StdoutCapture::begin()
{
    int target = writer_ >= 0 ? writer_ : divertTo_;
    if (target < 0 || capturing())
        return;
    std::fflush(stdout);
    stdoutFailedBefore_ = std::ferror(stdout) != 0;
    savedStdout_ = CaptureDuplicate(1);
    if (savedStdout_ >= 0)
        CaptureMove(target, 1);
}

void StdoutCapture::end()
{
    if (!capturing())
        return;
    std::fflush(stdout);
    if (!stdoutFailedBefore_)
        std::clearerr(stdout);
    CaptureMove(savedStdout_, 1);
    CaptureClose(savedStdout_);
    savedStdout_ = -1;
}

std::string_view StdoutCapture::take()
{
    buffer_.clear();
    if (reader_ < 0)
        return buffer_;
    char chunk[4096];
#if defined(_WIN32)
    // A pipe's read waits for more: read only what is there.
    for (DWORD available = 0; pipe_;) {
        HANDLE end = reinterpret_cast<HANDLE>(_get_osfhandle(reader_));
        if (!PeekNamedPipe(end, nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return buffer_;
        int got = _read(reader_, chunk, available < sizeof chunk ? static_cast<unsigned>(available) : sizeof chunk);
        if (got <= 0)
            return buffer_;
        buffer_.append(chunk, static_cast<std::size_t>(got));
    }
#endif
    // A short read is the end: one call when little has arrived.
    for (int got = static_cast<int>(sizeof chunk); got == static_cast<int>(sizeof chunk);) {
        got = CaptureReadAt(reader_, chunk, sizeof chunk, taken_);
        if (got <= 0)
            break;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        taken_ += got;
    }
    if (temporary_ && taken_ >= CaptureRewindAfter && CaptureEmpty(writer_) == 0)
        taken_ = 0;
    return buffer_;
}

void StdoutCapture::close()
{
    end();
    divertTo_ = -1;
    pipe_ = false;
    if (writer_ >= 0)
        CaptureClose(writer_);
    if (reader_ >= 0)
        CaptureClose(reader_);
    writer_ = reader_ = -1;
#if defined(_WIN32)
    if (!removeAtClose_.empty())
        DeleteFileW(std::filesystem::u8path(removeAtClose_).wstring().c_str());
#endif
    removeAtClose_.clear();
}
