#include "readings/LimitVerdict.h"

#include <cmath>

/* Readings and the mean are shown to a thousandth of a dB: a figure shown
 * as a bound ("3.000 dBm") is on it, whether it is a reading or a mean that
 * came back through linear power a few units in the last place beyond it. */
constexpr double LimitHalfShownDb = 0.0005;

bool LimitWithin(double dbm, double low, double high)
{
    return dbm >= low - LimitHalfShownDb && dbm <= high + LimitHalfShownDb;
}

PassFlag PassFlagOf(double dbm, const PassLimits &limits)
{
    if (!limits.given || limits.rule != LimitRule::Every || std::isnan(dbm) || LimitWithin(dbm, limits.low, limits.high))
        return PassFlag::Inside;
    return dbm < limits.low ? PassFlag::Low : PassFlag::High;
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
        verdict.pass = LimitWithin(verdict.dbm, limits_.low, limits_.high);
        return verdict;
    }
    verdict.outside = outside_;
    verdict.index = firstOutside_;
    verdict.dbm = outside_ > 0 ? firstOutsideDbm_ : std::nan("");
    verdict.pass = outside_ == 0 && statistics.count() > 0;
    return verdict;
}
