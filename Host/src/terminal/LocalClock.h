/* The time of day on this computer's clock, for the person watching. */
#ifndef POWERMETER_HOST_LOCAL_CLOCK_H
#define POWERMETER_HOST_LOCAL_CLOCK_H

#include <ctime>
#include <string>

/* "12:03:41", local time, now. */
std::string LocalClock();

/* The local time of a moment: localtime_r or localtime_s, whichever the
 * platform has (LocalClock_posix.cpp, LocalClock_windows.cpp). */
std::tm LocalTimeOf(std::time_t moment);

#endif /* POWERMETER_HOST_LOCAL_CLOCK_H */
