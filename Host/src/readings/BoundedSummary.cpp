/*
 * Summarizes a stream of doubles in fixed memory. add keeps the first BoundedSummaryExact values
 * in exact_. The first value beyond them makes spill move those into a logarithmic bucket table,
 * and from then on every value only raises a count. median sorts a copy of exact_ while no buckets
 * exist, and otherwise walks the bucket counts through valueAt. NaN is dropped, and values at or
 * below zero are only counted.
 */
#include "readings/BoundedSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

/* Octaves from 2^-32 to 2^64, each in 128 buckets. */
constexpr int BoundedLowestExponent = -32;
constexpr int BoundedHighestExponent = 64;
constexpr int BoundedPerOctave = 128;
// 96 octaves of 128 buckets each, 12288 counters in all.
constexpr std::size_t BoundedBuckets =
    static_cast<std::size_t>(BoundedHighestExponent - BoundedLowestExponent) * BoundedPerOctave;

const double BoundedNaN = std::numeric_limits<double>::quiet_NaN();

/* The bucket of a positive value: its octave, then where in it. */
std::size_t BoundedBucket(double value)
{
    int exponent = 0;
    double mantissa = std::frexp(value, &exponent); // [0.5, 1)
    if (exponent <= BoundedLowestExponent)
        return 0;
    if (exponent > BoundedHighestExponent)
        return BoundedBuckets - 1;
    // A mantissa in [0.5, 1) maps to 0..127, and the min keeps rounding from reaching 128. For
    // example, 3.0 is 0.75 · 2^2, so within is 64 and the bucket is (2 − 1 + 32) · 128 + 64 =
    // 4288.
    auto within = static_cast<std::size_t>((mantissa - 0.5) * 2.0 * BoundedPerOctave);
    return static_cast<std::size_t>(exponent - 1 - BoundedLowestExponent) * BoundedPerOctave +
           std::min<std::size_t>(within, BoundedPerOctave - 1);
}

/* The middle of a bucket. */
double BoundedMiddle(std::size_t bucket)
{
    // Inverts BoundedBucket: bucket 4288 gives exponent 2 and mantissa 0.5 + 64.5/256, about
    // 3.008.
    int exponent = static_cast<int>(bucket / BoundedPerOctave) + BoundedLowestExponent + 1;
    double within = (static_cast<double>(bucket % BoundedPerOctave) + 0.5) / (2.0 * BoundedPerOctave);
    return std::ldexp(0.5 + within, exponent);
}

} // namespace

void BoundedSummary::add(double value)
{
    if (std::isnan(value))
        return;
    maximum_ = count_ == 0 ? value : std::max(maximum_, value);
    minimum_ = count_ == 0 ? value : std::min(minimum_, value);
    if (buckets_.empty() && count_ < static_cast<long long>(BoundedSummaryExact)) {
        exact_[static_cast<std::size_t>(count_++)] = value;
        return;
    }
    // The first value beyond the exact ones moves all of them into buckets before it is counted
    // itself, so exact_ is full here.
    if (buckets_.empty())
        spill();
    ++count_;
    if (value > 0.0)
        ++buckets_[BoundedBucket(value)];
    else
        ++zeroOrBelow_;
}

void BoundedSummary::spill()
{
    buckets_.assign(BoundedBuckets, 0);
    for (double value : exact_) {
        if (value > 0.0)
            ++buckets_[BoundedBucket(value)];
        else
            ++zeroOrBelow_;
    }
}

double BoundedSummary::maximum() const
{
    return count_ == 0 ? BoundedNaN : maximum_;
}

double BoundedSummary::minimum() const
{
    return count_ == 0 ? BoundedNaN : minimum_;
}

/* The value of the given rank (from 0) in sorted order: a bucket's middle,
 * kept within what was seen. */
double BoundedSummary::valueAt(long long rank) const
{
    // Ranks below zeroOrBelow_ have no bucket and report 0, held between the minimum and the
    // maximum.
    if (rank < zeroOrBelow_)
        return std::max(minimum_, std::min(maximum_, 0.0));
    long long seen = zeroOrBelow_;
    for (std::size_t bucket = 0; bucket < buckets_.size(); ++bucket) {
        seen += buckets_[bucket];
        if (rank < seen)
            return std::max(minimum_, std::min(maximum_, BoundedMiddle(bucket)));
    }
    return maximum_;
}

double BoundedSummary::median() const
{
    if (count_ == 0)
        return BoundedNaN;
    long long middle = count_ / 2;
    if (buckets_.empty()) {
        std::array<double, BoundedSummaryExact> sorted = exact_;
        auto end = sorted.begin() + static_cast<std::ptrdiff_t>(count_);
        // nth_element leaves every element before middle no greater than it, so the largest of
        // those is the lower middle value. Of four values, that gives the 2nd and 3rd smallest.
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle), end);
        double upper = sorted[static_cast<std::size_t>(middle)];
        if (count_ % 2 != 0)
            return upper;
        double lower = *std::max_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle));
        return (lower + upper) / 2.0;
    }
    if (count_ % 2 != 0)
        return valueAt(middle);
    return (valueAt(middle - 1) + valueAt(middle)) / 2.0;
}
