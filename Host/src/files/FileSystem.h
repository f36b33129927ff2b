/* The low-level file operations: those that differ between platforms in
 * FileSystem_posix.cpp and FileSystem_windows.cpp, one function each.
 * Paths are UTF-8. */
#ifndef POWERMETER_HOST_FILE_SYSTEM_H
#define POWERMETER_HOST_FILE_SYSTEM_H

#include <cstdio>
#include <filesystem>
#include <string>

/* fopen with a UTF-8 path. */
std::FILE *FileOpen(const std::string &path, const char *mode);

/* A file powermeter reads back (a saved run, a trace), opened in binary;
 * nullptr with error set to "cannot read PATH: why", a folder included
 * (opening one succeeds on some systems and fails vaguely on others).
 * The same on every platform (FileSystem.cpp). */
std::FILE *FileOpenForReading(const std::string &path, std::string &error);

/* The size of the stream's file, where the next write goes. */
long long FileEnd(std::FILE *stream);

/* Cuts the stream's file back to size; a device, which cannot be cut, is
 * left as it is. */
void FileTruncate(std::FILE *stream, long long size);

/* Which file an open stream writes to, to tell later whether its name
 * still leads there. */
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
FileIdentity FileIdentityOf(std::FILE *stream);

/* False once the stream's file was deleted, or path names another file
 * (it was moved, or its folder was). */
bool FileStillAt(std::FILE *stream, const std::string &path, const FileIdentity &identity);

/* A standard stream read as bytes: no "\r\n" translated away. */
void FileBinaryMode(std::FILE *stream);

/* A name that is a device wherever it stands (Windows' NUL, CON, COM1...). */
bool FileIsReservedDevice(const std::filesystem::path &path);

/* ---- Descriptors, for a file written whole and renamed into place -------- */

/* Creates file, which must not exist, for writing; a descriptor or -1. */
int FileCreateNew(const std::filesystem::path &file);

/* Writes every byte and waits until they reach the disk. */
bool FileWriteAll(int descriptor, const std::string &bytes);

int FileClose(int descriptor);

/* Renames from over to, replacing it; false with why set. */
bool FileRename(const std::filesystem::path &from, const std::filesystem::path &to, std::string &why);

/* This process's number, for a temporary file's name. */
int FileProcessId();

/* ---- The standard descriptors 0, 1 and 2 ----------------------------------- */

bool FileDescriptorIsOpen(int descriptor);

/* Opens the null device, for reading or for writing; a descriptor or -1. */
int FileOpenNull(bool forWriting);

/* Moves descriptor from to the number to. */
int FileMoveDescriptor(int from, int to);

/* True when the C runtime's stream lost its descriptor (Windows, when it
 * was closed at start). */
bool FileStreamDetached(std::FILE *stream);

#endif /* POWERMETER_HOST_FILE_SYSTEM_H */
