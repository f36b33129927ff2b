/* What StdoutCapture needs from the system, with a _posix.cpp and a
 * _windows.cpp behind it. On Windows these work on msvcrt's descriptors. */
#ifndef POWERMETER_HOST_STDOUT_CAPTURE_SYSTEM_H
#define POWERMETER_HOST_STDOUT_CAPTURE_SYSTEM_H

#include <string>

int CaptureDuplicate(int descriptor);
int CaptureMove(int from, int to);
int CaptureClose(int descriptor);
/* Reads at an offset, leaving no end-of-file mark behind. */
int CaptureReadAt(int descriptor, char *bytes, unsigned size, long long offset);
int CaptureEmpty(int descriptor);

/* A writer that always appends, and a reader with an offset of its own;
 * -1 with errno set when they fail. */
int CaptureOpenWriter(const std::string &path, bool truncate);
int CaptureOpenReader(const std::string &path);

/* Opens path twice, as writer and reader. Returns false with errno set,
 * nothing left open. (StdoutCapture.cpp: the same on every system.) */
bool CaptureOpenPair(const std::string &path, bool truncate, int &writer, int &reader);

/* An anonymous file, opened as by CaptureOpenPair, or where there is none
 * to be had a pipe roomy enough for `room` bytes (pipe is then true).
 * removeAtClose names a file to remove after both are closed. */
bool CaptureOpenAnonymous(std::size_t room, int &writer, int &reader, bool &pipe, std::string &removeAtClose,
                          std::string &error);

/* Appends to buffer what waits in a pipe, without waiting for more. */
void CaptureTakeFromPipe(int reader, std::string &buffer);

void CaptureRemove(const std::string &path);

#endif /* POWERMETER_HOST_STDOUT_CAPTURE_SYSTEM_H */
