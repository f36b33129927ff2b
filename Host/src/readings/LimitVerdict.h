/* A run judged against the user's pass/fail limits: on its mean, or on
 * every reading, with the figure that decided. */
#ifndef POWERMETER_HOST_LIMIT_VERDICT_H
#define POWERMETER_HOST_LIMIT_VERDICT_H

#include "readings/ReadingStatistics.h"
#include "readings/ReadingTypes.h"

struct LimitVerdict {
    bool pass = false;
    /* The deciding figure: the mean (Mean), or the first reading outside
     * (Every; index 0 when every reading was inside, and dbm is then NaN). */
    long index = 0;
    double dbm = 0.0;
    long outside = 0; /* Every: readings outside, failed ones included */
};

/* Follows a run reading by reading. A failed (NaN) reading cannot be
 * inside: with Every it fails the run; the mean leaves it out. The bounds
 * themselves are inside (see LimitWithin). */
class LimitJudge {
public:
    explicit LimitJudge(const PassLimits &limits) : limits_(limits) {}

    void add(long index, double dbm);

    /* The verdict on the run so far; statistics give the mean. A run with
     * no finite reading has no mean and fails. */
    LimitVerdict verdict(const ReadingStatistics &statistics) const;

    const PassLimits &limits() const { return limits_; }

private:
    PassLimits limits_;
    long firstOutside_ = 0;
    double firstOutsideDbm_ = 0.0;
    long outside_ = 0;
};

/* Whether dbm lies within low..high, bounds included at the precision
 * figures are shown with (a thousandth of a dB); NaN never does. */
bool LimitWithin(double dbm, double low, double high);

/* Where a reading lies against --limits with --limit-on every: Low or
 * High when outside (a failed reading fails the run but has no side);
 * Inside otherwise, and always for the mean rule. */
PassFlag PassFlagOf(double dbm, const PassLimits &limits);

#endif /* POWERMETER_HOST_LIMIT_VERDICT_H */
