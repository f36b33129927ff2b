/* Numbers as the host writes them, the same on every C runtime. */
#ifndef POWERMETER_HOST_NUMBERS_H
#define POWERMETER_HOST_NUMBERS_H

#include <string>

/* printf-style with one double. */
std::string FormatNumber(const char *format, double value);

/* The same, but a non-finite value is JSON's null. */
std::string FormatJsonNumber(const char *format, double value);

/* The same, but a non-finite value is "nan", "-inf" or "inf": printf
 * spells them differently from one C library to the next (MSVCRT:
 * "-1.#INF"), and spreadsheets read these back. */
std::string FormatPortableNumber(const char *format, double value);

#endif /* POWERMETER_HOST_NUMBERS_H */
