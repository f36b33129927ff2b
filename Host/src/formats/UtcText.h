/* A UTC time as the records write it, read back. */
#ifndef POWERMETER_HOST_UTC_TEXT_H
#define POWERMETER_HOST_UTC_TEXT_H

#include <cstddef>

/* "2026-12-11T16:21:47.123Z" (any number of decimals, or none) as seconds
 * since 1970-01-01T00:00:00Z; NaN if text is no such time. */
double UtcTextSeconds(const char *text, std::size_t length);

#endif /* POWERMETER_HOST_UTC_TEXT_H */
