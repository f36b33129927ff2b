/* --append adds only to a file that holds what the run would write: the
 * same CSV columns, JSON Lines of runs, or text. */
#ifndef POWERMETER_HOST_OUTPUT_APPEND_H
#define POWERMETER_HOST_OUTPUT_APPEND_H

#include "readings/ReadingTypes.h"

#include <string>

/* What a run writes, for the check of the file it adds to. */
struct OutputRecords {
    OutputFormat format = OutputFormat::Text;
    std::string csvHeader; /* CSV: the header line this run would write, "\n" included */
};

/* Reads the start and the last byte of the regular file at path (UTF-8)
 * and checks it with OutputAppendFits; lineEndFirst is set when its last
 * line has no line end. error is "cannot append to <path>: ...", and
 * mismatch is set when the file holds other records (not when it cannot
 * be read). An empty file fits every run. */
bool OutputAppendCheck(const std::string &path, const OutputRecords &records, bool &lineEndFirst, bool &mismatch,
                       std::string &error);

#endif /* POWERMETER_HOST_OUTPUT_APPEND_H */
