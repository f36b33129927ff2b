/* Where a run's records go: standard output, or the file of --output.
 * Every write is checked and reaches the target at once, so each reading
 * is there as it is taken and a failure is noticed at the reading that
 * meets it. A record reaches a file whole or not at all: a failed write
 * is cut back to the end of the last whole one. */
#ifndef POWERMETER_HOST_OUTPUT_TARGET_H
#define POWERMETER_HOST_OUTPUT_TARGET_H

#include "files/FileSystem.h"
#include "files/OutputAppend.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

class OutputTarget {
public:
    OutputTarget() = default;
    ~OutputTarget();
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    /* Standard output for an empty path or "-" (refused when it was closed
     * at start: "standard output is closed"); otherwise the file at path,
     * through any symbolic link, which is refused now if it cannot be
     * written or, with append, holds other records than these (error says
     * so; usageError() tells the two apart), before any sensor is touched.
     * An existing file is left exactly as it is until open(). */
    bool prepare(const std::string &path, bool append, std::string &error,
                 const OutputRecords &records = OutputRecords());
    bool usageError() const { return usageError_; }

    /* Opens the file: emptied, or with append at its end (after a line
     * end when its last line was cut). Either way each write then goes to
     * the file's end as it is at that moment: a file emptied under the run
     * (logrotate's copytruncate, the same script started again) gets the
     * next record at its start, never after a hole. A stream (a FIFO,
     * /dev/stdout) is opened as it is, a FIFO's reader waited for while
     * keepWaiting() (empty: for ever). */
    bool open(std::string &error, const std::function<bool()> &keepWaiting = {});

    /* True when the file is a stream that is standard output itself
     * (/dev/stdout, /dev/fd/1): nothing else may be written there. */
    bool sameAsStandardOutput() const { return sameAsStandardOutput_; }

    /* The text a file starts with (a CSV header, a JSON run record): it is
     * written again should the file be found empty at a later write, and
     * never in the middle of a file. */
    void setLead(const std::string &lead) { lead_ = lead; }

    /* Writes lead, and sets it as the lead, only if the target is empty
     * now: a second run appending to the same new file finds the first
     * one's header there and writes none. */
    bool writeLead(const std::string &lead);

    /* Writes text at once, at the file's end, holding the file's lock
     * against other runs appending to it so that each record lands whole.
     * On failure returns false, cuts a file back to where it was before
     * this write, and failure() says what failed, unless the reader of
     * standard output just went away (readerGone()), which ends a run
     * quietly. A file deleted since it was opened (its folder removed) is
     * a failure too. */
    bool write(const std::string &text);

    /* What a person should hear of once, then empty: the file was found
     * emptied or cut short under the run. */
    std::string takeNotice()
    {
        std::string taken;
        taken.swap(notice_);
        return taken;
    }
    bool readerGone() const { return readerGone_; }
    /* The reader gone was the terminal (a hang-up): no failure either. */
    bool terminalGone() const { return terminalGone_; }
    const std::string &failure() const { return failure_; }

    /* Closes the file, checking that everything reached it. */
    bool close();

    bool isFile() const { return !path_.empty(); }
    /* "standard output" or the file's path as the user gave it. */
    std::string name() const;

private:
    void fail(int error);
    bool stillThere();
    void cutBack();
    /* The file's end, and whether it shrank since the last write (said
     * once); the lead again at the start of a file found empty. */
    bool atEnd(const std::string &text);
    bool put(const std::string &text);
    int lastByte(long long end);

    std::string path_;     /* as given */
    std::string resolved_; /* through symbolic links */
    bool append_ = false;
    bool lineEndFirst_ = false;
    bool usageError_ = false;
    bool regular_ = false;
    bool streamTarget_ = false; /* a FIFO, a device, /dev/stdout: never cut or checked */
    bool sameAsStandardOutput_ = false;
    std::FILE *stream_ = nullptr;
    long long kept_ = 0; /* the file's size after the last whole write */
    bool readerGone_ = false;
    bool terminalGone_ = false;
    std::string failure_;
    FileIdentity identity_;
    std::string lead_;
    std::string notice_;
    bool shrankSaid_ = false;
};

#endif /* POWERMETER_HOST_OUTPUT_TARGET_H */
