/*
 * Formats the current local time as 24-hour hours, minutes and seconds.
 */
#include "terminal/LocalClock.h"

std::string LocalClock()
{
    std::tm local = LocalTimeOf(std::time(nullptr));
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}
