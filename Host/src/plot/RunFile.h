/* Reads a saved run back, as powermeter read wrote it: CSV or JSON Lines,
 * of this version or an older one, one run or several appended, a line at
 * a time in memory that does not grow with the file. */
#ifndef POWERMETER_HOST_RUN_FILE_H
#define POWERMETER_HOST_RUN_FILE_H

#include "plot/PlotData.h"

#include <string>

/* Reads the file at path (UTF-8; "-" for standard input) into data. CSV
 * columns are found by name in the header: time_s, and dbm, mw or w
 * (converted to dBm); time_utc gives the date and places appended runs;
 * other columns are passed over. JSON Lines: a "run" record gives the
 * instrument, its limits and the date and starts a run, each "reading" a
 * point, "sensor" records the outages; other records are passed over. A
 * time that goes back starts a new run.
 * On failure returns false with error naming the file, the line and what
 * is wrong ("run.csv line 7: time_s is not a number: 'x'"); a line over
 * 1 MiB or with a NUL byte is such a failure. A last line cut off in the
 * middle (no line end, and no record) is left out and warning says so. A
 * file without readings is no run. */
bool RunFileLoad(const std::string &path, PlotData &data, std::string &warning, std::string &error);

/* The same from text in memory; name stands for the file. */
bool RunFileLoadText(const std::string &text, const std::string &name, PlotData &data, std::string &warning,
                     std::string &error);

#endif /* POWERMETER_HOST_RUN_FILE_H */
