/* Sends the process's standard output (file descriptor 1) to a file for as
 * long as asked, and takes back what reached it. A plug-in prints through
 * the C runtime's stdout; the host wraps its calls into the plug-in with
 * this, so that the plug-in's lines never land among the host's own data
 * and can be shown where they belong. Tests use it to see a plug-in's
 * bytes exactly.
 *
 * On Windows it works on msvcrt's descriptors, which a plug-in built
 * against msvcrt.dll shares with the host. */
#ifndef POWERMETER_HOST_STDOUT_CAPTURE_H
#define POWERMETER_HOST_STDOUT_CAPTURE_H

#include <string>
#include <string_view>

class StdoutCapture {
public:
    StdoutCapture() = default;
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    /* Makes the file the output goes to: the file at keepAt, which is kept,
     * or with "" an anonymous one: in memory on Linux; on Windows a
     * temporary file, or a pipe when no temporary folder can be written. Standard output is
     * untouched until begin(). On failure returns false and sets error. */
    bool open(std::string &error, const std::string &keepAt = std::string());

    /* Instead of a file, sends descriptor 1 to this descriptor (2: the
     * lines reach stderr as printed), for when open() failed. take() then
     * gives nothing. */
    void divert(int descriptor);

    /* Flushes stdout (what was printed before goes where it was going),
     * then sends descriptor 1 to the file, in binary mode. */
    void begin();

    /* Flushes stdout into the file and gives descriptor 1 back. stdout's
     * error mark is as begin() found it: a capture that could not be
     * written is no failure of standard output. */
    void end();

    /* The bytes that reached the file since the last take(). Flushes
     * nothing: what still sits in stdout's buffer is not there yet. The
     * view is valid until the next call. Allocates nothing unless more than
     * a mebibyte arrives at once. */
    std::string_view take();

    /* end(), then closes the file (and removes a temporary one). */
    void close();

    bool capturing() const { return savedStdout_ >= 0; }

private:
    int writer_ = -1;
    int reader_ = -1;
    int savedStdout_ = -1;
    int divertTo_ = -1;
    bool stdoutFailedBefore_ = false;
    long long taken_ = 0;
    bool temporary_ = false;
    bool pipe_ = false; /* Windows without a temporary folder */
    std::string removeAtClose_; /* Windows cannot remove an open file */
    std::string buffer_;
};

#endif /* POWERMETER_HOST_STDOUT_CAPTURE_H */
