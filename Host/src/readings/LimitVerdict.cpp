#include "readings/LimitVerdict.h"

#include <cmath>

/* The mean goes through linear power and back (dBm to mW, averaged, then
 * dBm), which rounds: a mean of readings that all lie on a bound can come
 * back a few units in the last place beyond it, and further on a 32-bit
 * x87 build. A mean within a nanodecibel of a bound is on it. */
constexpr double LimitMeanRoundingDb = 1e-9;

bool LimitWithin(double dbm, double low, double high)
{
    return dbm >= low && dbm <= high;
}

void LimitJudge::add(long index, double dbm)
{
    if (LimitWithin(dbm, limits_.low, limits_.high))
        return;
    if (outside_ == 0) {
        firstOutside_ = index;
        firstOutsideDbm_ = dbm;
    }
    ++outside_;
}

LimitVerdict LimitJudge::verdict(const ReadingStatistics &statistics) const
{
    LimitVerdict verdict;
    if (limits_.rule == LimitRule::Mean) {
        verdict.dbm = statistics.meanDbm();
        verdict.pass = LimitWithin(verdict.dbm, limits_.low - LimitMeanRoundingDb, limits_.high + LimitMeanRoundingDb);
        return verdict;
    }
    verdict.outside = outside_;
    verdict.index = firstOutside_;
    verdict.dbm = outside_ > 0 ? firstOutsideDbm_ : std::nan("");
    verdict.pass = outside_ == 0 && statistics.count() > 0;
    return verdict;
}
