/* Reads a saved run back, as powermeter read wrote it: CSV or JSON Lines,
 * of this version or an older one. */
#ifndef POWERMETER_HOST_RUN_FILE_H
#define POWERMETER_HOST_RUN_FILE_H

#include "plot/PlotRun.h"

#include <string>

/* Fills run from the file at path (UTF-8). CSV columns are found by name in
 * the header: time_s, and dbm, mw or w (converted to dBm); time_utc gives
 * the date. JSON Lines: the "run" record gives the instrument, its limits
 * and the date, each "reading" a point; other records are skipped.
 * On failure returns false with error naming the file, the line and what
 * is wrong ("run.csv line 7: time_s is not a number: 'x'"). A file
 * without readings is no run. */
bool RunFileRead(const std::string &path, PlotRun &run, std::string &error);

/* The same, from the file's text; name stands for the file in errors. */
bool RunFileParse(const std::string &text, const std::string &name, PlotRun &run, std::string &error);

#endif /* POWERMETER_HOST_RUN_FILE_H */
