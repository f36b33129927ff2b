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
#include <string>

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
     * end when its last line was cut). */
    bool open(std::string &error);

    /* True when nothing is in the target yet: standard output, a new file,
     * or an empty one (a CSV header goes first then). */
    bool startsEmpty() const { return startsEmpty_; }

    /* Writes text at once. On failure returns false, cuts a file back to
     * where it was before this write, and failure() says what failed,
     * unless the reader of standard output just went away (readerGone()),
     * which ends a run quietly. A file deleted since it was opened (its
     * folder removed) is a failure too. */
    bool write(const std::string &text);
    bool readerGone() const { return readerGone_; }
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

    std::string path_;     /* as given */
    std::string resolved_; /* through symbolic links */
    bool append_ = false;
    bool lineEndFirst_ = false;
    bool startsEmpty_ = true;
    bool usageError_ = false;
    bool regular_ = false;
    std::FILE *stream_ = nullptr;
    long long kept_ = 0; /* the file's size after the last whole write */
    bool readerGone_ = false;
    std::string failure_;
    FileIdentity identity_;
};

#endif /* POWERMETER_HOST_OUTPUT_TARGET_H */
