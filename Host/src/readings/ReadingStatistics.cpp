/*
 * Classifies each reading by its number and folds it into a ReadingStatistics. Every reading is
 * counted, and non-finite ones only by kind. Finite ones go into a linear mW sum, the extremes,
 * and a running dBm mean and squared deviations.
 */
#include "readings/ReadingStatistics.h"

#include <cmath>

ReadingStatus ReadingStatusOf(double dbm)
{
    if (std::isnan(dbm))
        return ReadingStatus::Failed;
    if (std::isinf(dbm))
        return dbm < 0.0 ? ReadingStatus::MinusInfinity : ReadingStatus::PlusInfinity;
    return ReadingStatus::Ok;
}

const char *ReadingStatusName(ReadingStatus status)
{
    switch (status) {
    case ReadingStatus::Ok:
        return "ok";
    case ReadingStatus::Failed:
        return "failed";
    case ReadingStatus::MinusInfinity:
        return "-inf";
    case ReadingStatus::PlusInfinity:
        return "+inf";
    }
    // Reached only for a value outside the enumerators.
    return "failed";
}

double ReadingStatistics::add(double dbm, bool outsideLimits)
{
    ++count_;
    if (outsideLimits)
        ++outsideLimits_;
    switch (ReadingStatusOf(dbm)) {
    case ReadingStatus::Failed:
        ++failed_;
        return 0.0;
    case ReadingStatus::MinusInfinity:
    case ReadingStatus::PlusInfinity:
        ++outOfRange_;
        return 0.0;
    case ReadingStatus::Ok:
        break;
    }
    ++valid_;
    // -10 dBm gives 0.1 mW. The mean of 0 and 10 dBm is 5.5 mW, about 7.4 dBm, not 5.
    double milliwatts = std::pow(10.0, dbm / 10.0);
    sumMilliwatts_ += milliwatts;
    if (valid_ == 1 || dbm < minimum_)
        minimum_ = dbm;
    if (valid_ == 1 || dbm > maximum_)
        maximum_ = dbm;
    // delta uses the old mean and the second factor the new one. For 0 then 2 dBm,
    // squaredDeviations_ reaches 2 and the deviation is √2.
    double delta = dbm - meanDbm_;
    meanDbm_ += delta / static_cast<double>(valid_);
    squaredDeviations_ += delta * (dbm - meanDbm_);
    return milliwatts;
}

double ReadingStatistics::meanMilliwatts() const
{
    return valid_ > 0 ? sumMilliwatts_ / static_cast<double>(valid_) : std::nan("");
}

double ReadingStatistics::meanDbm() const
{
    return valid_ > 0 ? 10.0 * std::log10(meanMilliwatts()) : std::nan("");
}

double ReadingStatistics::minimumDbm() const
{
    return valid_ > 0 ? minimum_ : std::nan("");
}

double ReadingStatistics::maximumDbm() const
{
    return valid_ > 0 ? maximum_ : std::nan("");
}

double ReadingStatistics::standardDeviationDb() const
{
    if (valid_ < 2)
        return std::nan("");
    return std::sqrt(squaredDeviations_ / static_cast<double>(valid_ - 1));
}
