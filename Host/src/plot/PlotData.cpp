#include "plot/PlotData.h"

#include "readings/LimitVerdict.h"

#include <algorithm>
#include <cmath>

namespace {

/* Gaps kept as outage candidates; the shortest goes when more come. */
constexpr std::size_t PlotDataGapsKept = 256;

/* A gap this many times the run's median interval, and at least this
 * long, is an outage. */
constexpr double PlotDataOutagePaces = 10.0;
constexpr double PlotDataShortestOutage = 1.0;

/* Beyond this a time is drawn at the edge. */
constexpr double PlotDataLargestTime = 1.0e12;

bool PlotDataNone(const PlotDataPoint &point)
{
    return point.index < 0;
}

} // namespace

PlotData::PlotData() : buckets_(PlotDataBuckets) {}

void PlotData::startRun(double startUtc)
{
    runPending_ = true;
    pendingStart_ = startUtc;
}

void PlotData::setRunLimits(const PassLimits &limits, double offsetDb)
{
    nextSet_ = true;
    next_.limits = limits;
    next_.offsetDb = offsetDb;
}

void PlotData::recordVerdict(const PassLimits &limits, bool pass)
{
    if (runList_.empty())
        return;
    current().limits = limits;
    current().recordedVerdict = pass ? 1 : 0;
}

bool PlotData::anyLimits() const
{
    for (const PlotDataRun &run : runList_) {
        if (run.limits.given)
            return true;
    }
    return false;
}

bool PlotData::passes() const
{
    for (const PlotDataRun &run : runList_) {
        if (!run.limits.given)
            continue;
        bool pass = false;
        if (run.limits.rule == LimitRule::Every) {
            pass = run.count > 0 && run.outside == 0;
        } else {
            double mean = run.finite > 0 ? 10.0 * std::log10(run.sumMw / static_cast<double>(run.finite))
                                         : std::numeric_limits<double>::quiet_NaN();
            pass = LimitWithin(mean, run.limits.low, run.limits.high);
        }
        if (run.recordedVerdict >= 0)
            pass = run.recordedVerdict == 1;
        if (!pass)
            return false;
    }
    return true;
}

void PlotData::merge(PlotDataBucket &into, const PlotDataBucket &b)
{
    if (b.count == 0)
        return;
    into.count += b.count;
    into.failed += b.failed;
    into.outside += b.outside;
    into.finite += b.finite;
    into.sumMw += b.sumMw;
    if (PlotDataNone(into.firstOutside) ||
        (!PlotDataNone(b.firstOutside) && b.firstOutside.index < into.firstOutside.index))
        into.firstOutside = b.firstOutside;
    if (PlotDataNone(into.first) || (!PlotDataNone(b.first) && b.first.index < into.first.index))
        into.first = b.first;
    if (PlotDataNone(into.lowest) || (!PlotDataNone(b.lowest) && b.lowest.dbm < into.lowest.dbm))
        into.lowest = b.lowest;
    if (PlotDataNone(into.highest) || (!PlotDataNone(b.highest) && b.highest.dbm > into.highest.dbm))
        into.highest = b.highest;
    if (PlotDataNone(into.firstFailed) ||
        (!PlotDataNone(b.firstFailed) && b.firstFailed.index < into.firstFailed.index))
        into.firstFailed = b.firstFailed;
}

/* Twice the span, as often as x needs: neighbouring buckets merge. */
void PlotData::widen(double x)
{
    while (x >= bucketWidth_ * static_cast<double>(PlotDataBuckets) && bucketWidth_ < PlotDataLargestTime) {
        for (std::size_t i = 0; i < PlotDataBuckets / 2; ++i) {
            PlotDataBucket merged = buckets_[2 * i];
            merge(merged, buckets_[2 * i + 1]);
            buckets_[i] = merged;
        }
        std::fill(buckets_.begin() + static_cast<std::ptrdiff_t>(PlotDataBuckets / 2), buckets_.end(),
                  PlotDataBucket());
        bucketWidth_ *= 2.0;
    }
}

void PlotData::gap(double from, double to)
{
    PlotDataOutage candidate{from, to, sensorLost_};
    if (gaps_.size() < PlotDataGapsKept) {
        gaps_.push_back(candidate);
        shortestKept_ = gaps_.size() == 1 ? to - from : std::min(shortestKept_, to - from);
        return;
    }
    if (!sensorLost_ && to - from <= shortestKept_)
        return; // the usual case: a gap like the others
    // The shortest one goes; one the file reports before one it does not.
    auto shortest = std::min_element(gaps_.begin(), gaps_.end(), [](const PlotDataOutage &a, const PlotDataOutage &b) {
        if (a.sensorLost != b.sensorLost)
            return !a.sensorLost;
        return a.to - a.from < b.to - b.from;
    });
    bool longer = candidate.to - candidate.from > shortest->to - shortest->from;
    if ((candidate.sensorLost && !shortest->sensorLost) || (candidate.sensorLost == shortest->sensorLost && longer))
        *shortest = candidate;
    shortestKept_ = gaps_.front().to - gaps_.front().from;
    for (const PlotDataOutage &kept : gaps_) {
        if (!kept.sensorLost)
            shortestKept_ = std::min(shortestKept_, kept.to - kept.from);
    }
}

void PlotData::add(double seconds, double dbm, double utc, PassFlag flag)
{
    if (!std::isfinite(seconds)) {
        // Counted, but with no time it has no place on the chart.
        statistics_.add(dbm, outsideRange(dbm));
        ++count_;
        return;
    }
    // A run starts with its first reading.
    if (startsRun(seconds))
        beginRun(seconds, utc);
    double x = std::max(-PlotDataLargestTime, std::min(PlotDataLargestTime, offset_ + seconds));
    if (anyInRun_ && x > lastX_) {
        intervals_.add(x - lastX_);
        gap(lastX_, x);
    }
    sensorLost_ = false;
    anyInRun_ = true;
    lastSeconds_ = seconds;
    lastX_ = x;

    // Linear power once a reading: the file's, the run's and the column's means.
    double mw = statistics_.add(dbm, outsideRange(dbm));
    PlotDataPoint point{x, dbm, count_, runs_};
    PlotDataRun &run = current();
    bool judged = run.limits.given && run.limits.rule == LimitRule::Every;
    bool failsLimits = judged ? !LimitWithin(dbm, run.limits.low, run.limits.high) : flag != PassFlag::Inside;
    point.outsideLimits = failsLimits && std::isfinite(dbm);
    run.to = x;
    ++run.count;
    run.outside += failsLimits ? 1 : 0;
    if (std::isfinite(dbm)) {
        ++run.finite;
        run.sumMw += mw;
    }
    ++count_;
    earliest_ = anyTime_ ? std::min(earliest_, x) : x;
    latest_ = anyTime_ ? std::max(latest_, x) : x;
    anyTime_ = true;
    if (std::isfinite(dbm)) {
        lowest_ = anyPower_ ? std::min(lowest_, dbm) : dbm;
        highest_ = anyPower_ ? std::max(highest_, dbm) : dbm;
        anyPower_ = true;
    }
    if (points_.size() < SvgPlotMostPoints)
        points_.push_back(point);

    widen(x);
    addToBucket(point, mw, failsLimits);
}

/* Placed on the wall clock when its start is known, else after the run
 * before; it takes the limits and offset given for it, or the last run's. */
void PlotData::beginRun(double seconds, double utc)
{
    double start = std::isfinite(utc) ? utc - seconds : pendingStart_;
    if (runs_ == 0) {
        firstStartKnown_ = std::isfinite(start);
        firstStart_ = start;
        offset_ = 0.0;
    } else {
        offset_ = firstStartKnown_ && std::isfinite(start) ? start - firstStart_ : lastX_;
        runStarts_.push_back(offset_);
    }
    ++runs_;
    if (runList_.size() < PlotDataMostRuns) {
        runList_.push_back(nextSet_ ? next_ : PlotDataRun());
        if (!nextSet_ && runList_.size() > 1) {
            // A run that names none keeps the last one's (CSV rows give
            // them again before the first reading).
            runList_.back().limits = runList_[runList_.size() - 2].limits;
            runList_.back().offsetDb = runList_[runList_.size() - 2].offsetDb;
        }
        runList_.back().from = offset_ + seconds;
    }
    next_ = PlotDataRun();
    nextSet_ = false;
    runPending_ = false;
    pendingStart_ = std::numeric_limits<double>::quiet_NaN();
    anyInRun_ = false;
    sensorLost_ = false;
}

/* Into the pixel column of its time, which keeps its count, failures,
 * extremes and linear-power sum. */
void PlotData::addToBucket(const PlotDataPoint &point, double mw, bool failsLimits)
{
    // Bounded as a double first: a time past the widest buckets (1e308 s)
    // has no integer.
    double slot = std::floor(point.x / bucketWidth_);
    const auto last = static_cast<double>(PlotDataBuckets - 1);
    auto at = static_cast<std::size_t>(slot >= last ? last : slot > 0.0 ? slot : 0.0);
    PlotDataBucket &bucket = buckets_[at];
    if (bucket.count++ == 0)
        bucket.first = point; // readings come in file order
    if (failsLimits && std::isfinite(point.dbm) && bucket.outside++ == 0)
        bucket.firstOutside = point;
    if (!std::isfinite(point.dbm)) {
        if (bucket.failed++ == 0)
            bucket.firstFailed = point;
    } else {
        ++bucket.finite;
        bucket.sumMw += mw;
        if (PlotDataNone(bucket.lowest) || point.dbm < bucket.lowest.dbm)
            bucket.lowest = point;
        if (PlotDataNone(bucket.highest) || point.dbm > bucket.highest.dbm)
            bucket.highest = point;
    }
}

std::vector<PlotDataOutage> PlotData::outages() const
{
    std::vector<PlotDataOutage> found;
    double pace = intervals_.median();
    double shortest = std::isfinite(pace) ? std::max(PlotDataShortestOutage, PlotDataOutagePaces * pace)
                                          : PlotDataShortestOutage;
    for (const PlotDataOutage &gap : gaps_) {
        if (gap.sensorLost || gap.to - gap.from >= shortest)
            found.push_back(gap);
    }
    std::sort(found.begin(), found.end(),
              [](const PlotDataOutage &a, const PlotDataOutage &b) { return a.from < b.from; });
    return found;
}
