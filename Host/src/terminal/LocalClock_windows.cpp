/*
 * Converts a moment with localtime_s, which takes the result before the input.
 */
#include "terminal/LocalClock.h"

std::tm LocalTimeOf(std::time_t moment)
{
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}
