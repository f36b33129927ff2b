/* The pause watch by interposition: the executable defines nanosleep, so
 * the plug-in's pauses land here. While a step is watched a pause is
 * logged and returns at once: the plug-in counts polls, not time, so its
 * behaviour is the same and a 200-poll time-out takes no 10 s. (The real
 * pause is measured by the pause benchmark.) Outside a step it is the
 * real pause. */
#if defined(CHECK_WATCH_PAUSE)
#define _GNU_SOURCE
#endif

#include "PauseWatch.h"

#include <errno.h>
#include <stddef.h>
#include <stdio.h>

#if defined(CHECK_WATCH_PAUSE)
#include <time.h>

static struct DriverExchange *volatile pauseLog;

int nanosleep(const struct timespec *request, struct timespec *remaining)
{
    struct DriverExchange *exchange = pauseLog;
    if (exchange != NULL && request != NULL) {
        if (exchange->logCount < CheckMaxLogLines) {
            char *line = exchange->log[exchange->logCount++];
            long long nanoseconds = (long long)request->tv_sec * 1000000000LL + request->tv_nsec;
            if (nanoseconds % 1000000LL == 0)
                snprintf(line, CheckLogLineLength, "pause %lld ms", nanoseconds / 1000000LL);
            else
                snprintf(line, CheckLogLineLength, "pause %lld ns", nanoseconds);
        } else {
            ++exchange->logDropped;
        }
        return 0;
    }
    int error = clock_nanosleep(CLOCK_REALTIME, 0, request, remaining);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return 0;
}

int PauseWatchAvailable(void)
{
    return 1;
}

void PauseWatchBegin(struct DriverExchange *exchange)
{
    pauseLog = exchange;
}

void PauseWatchEnd(void)
{
    pauseLog = NULL;
}

#else

int PauseWatchAvailable(void)
{
    return 0;
}

void PauseWatchBegin(struct DriverExchange *exchange)
{
    (void)exchange;
}

void PauseWatchEnd(void)
{
}

#endif
