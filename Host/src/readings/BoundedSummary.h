/* The count, maximum and median of a stream of values (durations, polls,
 * intervals) in memory of a fixed size: the first BoundedSummaryExact
 * values are kept as they are, so that a short stream's median is exact;
 * beyond that every value is counted in a bucket of a logarithmic scale
 * 1/128 of an octave wide, so that the median is within 0.4% of the true
 * one. The count and the maximum are always exact. */
#ifndef POWERMETER_HOST_BOUNDED_SUMMARY_H
#define POWERMETER_HOST_BOUNDED_SUMMARY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t BoundedSummaryExact = 2048;

class BoundedSummary {
public:
    void add(double value);

    long long count() const { return count_; }
    /* NaN while empty. */
    double maximum() const;
    double minimum() const;
    /* The middle value; of an even count, the mean of the middle two. */
    double median() const;

private:
    double valueAt(long long rank) const;
    void spill();

    long long count_ = 0;
    double maximum_ = 0.0;
    double minimum_ = 0.0;
    std::array<double, BoundedSummaryExact> exact_{};
    std::vector<std::uint32_t> buckets_; /* empty until exact_ is full; then of a fixed size */
    long long zeroOrBelow_ = 0;          /* values the scale has no bucket for */
};

#endif /* POWERMETER_HOST_BOUNDED_SUMMARY_H */
