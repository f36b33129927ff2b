/*
 * Converts a moment to local time with the reentrant POSIX localtime_r.
 */
#include "terminal/LocalClock.h"

std::tm LocalTimeOf(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}
