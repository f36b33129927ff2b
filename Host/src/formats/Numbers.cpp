/*
 * Formats one double through a printf format. Two variants replace a non-finite value, one with
 * JSON's null and one with fixed spellings that do not depend on the C library.
 */
#include "formats/Numbers.h"

#include <cmath>
#include <cstdio>

std::string FormatNumber(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FormatJsonNumber(const char *format, double value)
{
    return std::isfinite(value) ? FormatNumber(format, value) : "null";
}

std::string FormatPortableNumber(const char *format, double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0.0 ? "-inf" : "inf";
    return FormatNumber(format, value);
}
