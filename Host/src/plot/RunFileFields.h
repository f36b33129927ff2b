/* The fields of a saved run as its reader takes them: numbers as
 * powermeter writes them, dates, units, and a field as a message shows
 * it. Each works on the text where it lies. */
#ifndef POWERMETER_HOST_RUN_FILE_FIELDS_H
#define POWERMETER_HOST_RUN_FILE_FIELDS_H

#include <limits>
#include <string>
#include <string_view>

const double RunFileNotANumber = std::numeric_limits<double>::quiet_NaN();
const double RunFileInfinity = std::numeric_limits<double>::infinity();

/* text without spaces and tabs around it. */
std::string_view RunFileTrim(std::string_view text);

/* A number as powermeter writes it, "nan", "inf" and "-inf" included;
 * never the locale's decimal comma. */
bool RunFileNumber(std::string_view field, double &value);

/* A field as an error shows it: quoted, control bytes and bytes that are
 * no UTF-8 escaped ("\x01"), and cut when long. */
std::string RunFileQuote(std::string_view text);

/* Seconds since 1970 of "2026-12-11T16:21:47.123Z", or NaN. */
double RunFileUtc(std::string_view utc);

/* The power column's unit: readings in mW or W become dBm as the plug-in
 * computes them (0 W is -inf, a negative power NaN). */
enum class RunFileUnit { Dbm, Milliwatt, Watt };
double RunFileToDbm(double value, RunFileUnit unit);

#endif /* POWERMETER_HOST_RUN_FILE_FIELDS_H */
