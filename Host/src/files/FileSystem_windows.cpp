#include "files/FileSystem.h"

#include "Utf8Path.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <system_error>
#include <windows.h>

namespace fs = std::filesystem;

std::FILE *FileOpen(const std::string &path, const char *mode)
{
    std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(PathFromUtf8(path).wstring().c_str(), wideMode.c_str());
}

long long FileEnd(std::FILE *stream)
{
    return _lseeki64(_fileno(stream), 0, SEEK_END);
}

void FileTruncate(std::FILE *stream, long long size)
{
    _chsize_s(_fileno(stream), size);
}

namespace {

/* The one byte locked stands far past any end a log reaches, so that the
 * lock keeps no reader or writer out of the data itself. */
OVERLAPPED FileLockPlace()
{
    OVERLAPPED place{};
    place.Offset = 0xFFFFFFFEu;
    place.OffsetHigh = 0x7FFFFFFFu;
    return place;
}

} // namespace

bool FileLock(std::FILE *stream)
{
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    OVERLAPPED place = FileLockPlace();
    return handle != INVALID_HANDLE_VALUE && LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place) != 0;
}

void FileUnlock(std::FILE *stream)
{
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    OVERLAPPED place = FileLockPlace();
    if (handle != INVALID_HANDLE_VALUE)
        UnlockFileEx(handle, 0, 1, 0, &place);
}

FileIdentity FileIdentityOf(std::FILE *)
{
    return FileIdentity();
}

bool FileStillAt(std::FILE *, const std::string &path, const FileIdentity &)
{
    // Only whether the name still leads somewhere: Windows tells no inode.
    std::error_code failure;
    return fs::exists(PathFromUtf8(path), failure) || failure.value() != 0;
}

void FileBinaryMode(std::FILE *stream)
{
    _setmode(_fileno(stream), _O_BINARY); // "\r\n" and byte counts as written
}

bool FileIsReservedDevice(const fs::path &path)
{
    // Windows' reserved names are devices in every folder: NUL, CON, COM1...
    std::wstring stem = path.stem().wstring();
    for (wchar_t &c : stem)
        c = static_cast<wchar_t>(c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c);
    for (const wchar_t *device : {L"NUL", L"CON", L"PRN", L"AUX"})
        if (stem == device)
            return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

int FileCreateNew(const fs::path &file)
{
    return _wopen(file.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

bool FileWriteAll(int descriptor, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t chunk = std::min<std::size_t>(bytes.size() - done, 1 << 20);
        int wrote = _write(descriptor, bytes.data() + done, static_cast<unsigned>(chunk));
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return _commit(descriptor) == 0;
}

int FileClose(int descriptor)
{
    return _close(descriptor);
}

/* errno is what the C runtime says; MoveFileEx speaks GetLastError. */
bool FileRename(const fs::path &from, const fs::path &to, std::string &why)
{
    if (MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    why = "cannot rename the new file over it (error " + std::to_string(GetLastError()) + ")";
    return false;
}

int FileProcessId()
{
    return _getpid();
}

bool FileDescriptorIsOpen(int descriptor)
{
    return _get_osfhandle(descriptor) != -1;
}

int FileOpenNull(bool forWriting)
{
    return _open("NUL", (forWriting ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
}

int FileMoveDescriptor(int from, int to)
{
    int moved = _dup2(from, to);
    _close(from);
    return moved;
}

bool FileStreamDetached(std::FILE *stream)
{
    return _fileno(stream) < 0;
}

bool FileIsStream(const std::string &path)
{
    // NUL and CON, and the named pipes of \\.\pipe\.
    return FileIsReservedDevice(PathFromUtf8(path)) || path.rfind("\\\\.\\", 0) == 0;
}

std::FILE *FileOpenStream(const std::string &path, const std::function<bool()> &)
{
    return FileOpen(path, "wb");
}

FileIdentity FileIdentityOfStandardOutput()
{
    return FileIdentity();
}

void FileRemoveAtOnce(const char *path)
{
    // The console's handler runs on a thread of its own: any call will do.
    _wunlink(PathFromUtf8(path).wstring().c_str());
}

bool FileDescriptorIsTerminal(int descriptor)
{
    return _isatty(descriptor) != 0;
}

bool FileErrorIsHangUp(int)
{
    return false;
}
