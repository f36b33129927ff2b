/*
 * Windows side of the capture system, working on msvcrt descriptors, with UTF-8 paths turned into
 * wide paths. Capture normally uses a file made by GetTempFileNameW and opened as a writer and
 * reader pair. Because an open file cannot be deleted, its path goes back in removeAtClose. When
 * no temporary file can be made, a pipe sized by `room` is used instead. Its reader must then be
 * drained with CaptureTakeFromPipe, which takes only what is already waiting.
 */
#include "StdoutCaptureSystem.h"

#include "Utf8Path.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

int CaptureDuplicate(int descriptor) { return _dup(descriptor); }
int CaptureMove(int from, int to) { return _dup2(from, to); }
int CaptureClose(int descriptor) { return _close(descriptor); }

/* Seeking also clears the end-of-file mark that stops msvcrt's _read. */
int CaptureReadAt(int descriptor, char *bytes, unsigned size, long long offset)
{
    if (_lseeki64(descriptor, offset, SEEK_SET) < 0)
        return -1;
    return _read(descriptor, bytes, size);
}

int CaptureEmpty(int descriptor) { return _chsize(descriptor, 0); }

int CaptureOpenWriter(const std::string &path, bool truncate)
{
    // _O_BINARY stops msvcrt from translating line ends, so the bytes read back are the bytes
    // written.
    int flags = _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | (truncate ? _O_TRUNC : 0);
    return _wopen(PathFromUtf8(path).wstring().c_str(), flags, _S_IREAD | _S_IWRITE);
}

int CaptureOpenReader(const std::string &path)
{
    return _wopen(PathFromUtf8(path).wstring().c_str(), _O_RDONLY | _O_BINARY);
}

bool CaptureOpenAnonymous(std::size_t room, int &writer, int &reader, bool &pipe, std::string &removeAtClose,
                          std::string &error)
{
    pipe = false;
    removeAtClose.clear();
    wchar_t folder[MAX_PATH + 1];
    wchar_t file[MAX_PATH + 1];
    // GetTempPathW returns the size it needs when the buffer is too small, so a length above
    // MAX_PATH means the folder did not fit.
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"pm", 0, file) == 0) {
        // The code is saved now, before _pipe can change the last error.
        DWORD code = GetLastError();
        // No temporary folder to write in: a pipe, roomy enough for all
        // one call can print, does the same.
        int ends[2];
        // _O_NOINHERIT keeps child processes from holding either end.
        if (_pipe(ends, static_cast<unsigned>(room), _O_BINARY | _O_NOINHERIT) == 0) {
            reader = ends[0];
            writer = ends[1];
            pipe = true;
            return true;
        }
        error = "cannot make a temporary file or a pipe for the plug-in's output (error " + std::to_string(code) + ")";
        return false;
    }
    std::string path = Utf8FromPath(std::filesystem::path(file));
    if (!CaptureOpenPair(path, true, writer, reader)) {
        error = "cannot open " + path + " for the plug-in's output: " + std::strerror(errno);
        // GetTempFileNameW with 0 already made the file, so it is removed here.
        DeleteFileW(file);
        return false;
    }
    // Windows cannot remove a file that is open.
    removeAtClose = path;
    return true;
}

void CaptureTakeFromPipe(int reader, std::string &buffer)
{
    // A pipe's read waits for more: read only what is there.
    char chunk[4096];
    HANDLE end = reinterpret_cast<HANDLE>(_get_osfhandle(reader));
    for (DWORD available = 0; PeekNamedPipe(end, nullptr, 0, nullptr, &available, nullptr) && available > 0;) {
        // Never asking for more than is waiting keeps _read from blocking: with 10000 bytes
        // waiting it takes 4096, and the next peek finds what is left.
        int got = _read(reader, chunk, available < sizeof chunk ? static_cast<unsigned>(available) : sizeof chunk);
        if (got <= 0)
            return;
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

void CaptureRemove(const std::string &path) { DeleteFileW(PathFromUtf8(path).wstring().c_str()); }
