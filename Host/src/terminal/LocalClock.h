/* The time of day on this computer's clock, for the person watching. */
#ifndef POWERMETER_HOST_LOCAL_CLOCK_H
#define POWERMETER_HOST_LOCAL_CLOCK_H

#include <string>

/* "12:03:41", local time, now. */
std::string LocalClock();

#endif /* POWERMETER_HOST_LOCAL_CLOCK_H */
