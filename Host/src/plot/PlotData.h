/* What a chart needs of a run file, gathered reading by reading in memory
 * of a fixed size: the statistics, the extents, every reading of a short
 * file, and for a long one the first, lowest, highest and first failed
 * reading of each of a fixed number of time buckets; the outages (the
 * sensor lost, or a gap much longer than the run's pace) and where each
 * run of an appended file starts. */
#ifndef POWERMETER_HOST_PLOT_DATA_H
#define POWERMETER_HOST_PLOT_DATA_H

#include "readings/BoundedSummary.h"
#include "readings/ReadingStatistics.h"
#include "readings/ReadingTypes.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

/* Above this many readings a chart draws, per pixel column, the first,
 * the lowest and the highest reading and the first that was no number. */
constexpr std::size_t SvgPlotMostPoints = 2000;

/* Time buckets a long file is gathered in: a few to each pixel column. */
constexpr std::size_t PlotDataBuckets = 4096;

/* A reading as the chart places it: x in seconds on the chart's time
 * axis (the run's own time; for several runs, from the first run's start
 * on the wall clock), index its place in the file from 0. */
struct PlotDataPoint {
    double x = 0.0;
    double dbm = 0.0;
    long long index = -1; /* -1: none */
    int run = 0;
    bool outsideLimits = false; /* outside its run's --limits, with --limit-on every */
};

struct PlotDataBucket {
    long long count = 0;
    long long failed = 0;  /* no number: failed or infinite */
    long long outside = 0; /* outside its run's --limits, with --limit-on every */
    long long finite = 0;
    double sumMw = 0.0;    /* of the finite readings: their mean in linear power */
    PlotDataPoint first;
    PlotDataPoint lowest;
    PlotDataPoint highest;
    PlotDataPoint firstFailed;
    PlotDataPoint firstOutside;
};

/* One run of a file as the chart judges and labels it: its offset, its
 * --limits and what decides its verdict. */
struct PlotDataRun {
    double from = 0.0; /* x of its first and last reading */
    double to = 0.0;
    double offsetDb = std::numeric_limits<double>::quiet_NaN(); /* NaN: none recorded */
    PassLimits limits;
    long long count = 0;
    long long finite = 0;
    double sumMw = 0.0;
    long long outside = 0;     /* Every: readings outside, failed ones included */
    int recordedVerdict = -1;  /* the file's own verdict: 1 pass, 0 fail, -1 none */
};

/* Runs of an appended file kept apart; later ones are told with the last. */
constexpr std::size_t PlotDataMostRuns = 64;

/* A time without readings, on the chart's axis. */
struct PlotDataOutage {
    double from = 0.0;
    double to = 0.0;
    bool sensorLost = false; /* the file says so; else only the gap does */
};

class PlotData {
public:
    PlotData();

    /* The run's description; a file of several runs is named by its first. */
    std::string instrument; /* the title; empty: "power meter run" */
    std::string date;       /* "2026-12-11", or empty */
    double powerMinimum = std::numeric_limits<double>::quiet_NaN();
    double powerMaximum = std::numeric_limits<double>::quiet_NaN();
    /* The offset the readings carry (read --offset), NaN when the file
     * names none. The limits above are already shifted by it. */
    double offsetDb = std::numeric_limits<double>::quiet_NaN();
    /* The readings came from the simulated sensor: the chart says so. */
    bool simulated = false;

    /* A new run begins (a "run" record, the time going back); its start on
     * the wall clock in seconds since 1970, NaN when unknown. The first
     * reading starts the first run by itself. */
    void startRun(double startUtc);
    /* A reading, seconds since its run's start; utc its wall-clock time,
     * NaN when unknown. */
    void add(double seconds, double dbm, double utc = std::numeric_limits<double>::quiet_NaN(),
             PassFlag flag = PassFlag::Inside);
    /* The offset and --limits of the run the next reading starts; a
     * reading outside limits with rule Every is counted and marked.
     * Without limits known while reading, add()'s flag says where a
     * reading lies. */
    void setRunLimits(const PassLimits &limits, double offsetDb);
    /* The limits and the verdict the file records for the current run at
     * its end. */
    void recordVerdict(const PassLimits &limits, bool pass);
    /* A number beyond the plug-in's own range. */
    bool outsideRange(double dbm) const
    {
        return std::isfinite(dbm) && (dbm < powerMinimum || dbm > powerMaximum);
    }
    /* Whether a reading seconds into its run starts a new run: only then
     * does add() need its wall-clock time. */
    bool startsRun(double seconds) const { return runs_ == 0 || runPending_ || (anyInRun_ && seconds < lastSeconds_); }
    /* The sensor was lost: the time to the next reading is an outage. */
    void sensorLost() { sensorLost_ = true; }

    const ReadingStatistics &statistics() const { return statistics_; }
    long long count() const { return count_; }
    int runs() const { return runs_; }
    /* The runs, at most PlotDataMostRuns. */
    const std::vector<PlotDataRun> &runList() const { return runList_; }
    /* Whether any run has --limits, and whether all those pass: a run
     * on its mean, or on every reading; the file's own verdict where the
     * run cannot be judged again. */
    bool anyLimits() const;
    bool passes() const;
    /* Several runs placed by their wall-clock starts. */
    bool wallClock() const { return runs_ > 1 && firstStartKnown_; }
    /* The first run's start, seconds since 1970 (NaN when unknown). */
    double firstStart() const { return firstStart_; }
    /* The x of each run's start but the first's. */
    const std::vector<double> &runStarts() const { return runStarts_; }

    /* The extents of the readings' times and finite powers. */
    bool anyTime() const { return anyTime_; }
    bool anyPower() const { return anyPower_; }
    double earliest() const { return earliest_; }
    double latest() const { return latest_; }
    double lowest() const { return lowest_; }
    double highest() const { return highest_; }

    /* Every reading, while there are at most SvgPlotMostPoints. */
    bool whole() const { return count_ <= static_cast<long long>(SvgPlotMostPoints); }
    const std::vector<PlotDataPoint> &points() const { return points_; }

    /* Bucket i holds the readings with x in [i, i + 1) * bucketWidth()
     * (x below 0 in the first). */
    const std::vector<PlotDataBucket> &buckets() const { return buckets_; }
    double bucketWidth() const { return bucketWidth_; }

    /* The outages, in time order: those the file reports and the gaps
     * longer than ten times the run's median interval (and a second). */
    std::vector<PlotDataOutage> outages() const;

    /* The median time between readings; NaN with fewer than two. */
    double pace() const { return intervals_.median(); }

    /* Bucket b merged into into. */
    static void merge(PlotDataBucket &into, const PlotDataBucket &b);

private:
    void beginRun(double seconds, double utc);
    void addToBucket(const PlotDataPoint &point, double mw, bool failsLimits);
    void widen(double x);
    void gap(double from, double to);

    // The small members first, beside the public flag: no padding between.
    bool runPending_ = false;
    bool firstStartKnown_ = false;
    bool anyInRun_ = false; /* the current run has a reading */
    bool sensorLost_ = false;
    bool anyTime_ = false;
    bool anyPower_ = false;
    bool nextSet_ = false;
    int runs_ = 0;
    ReadingStatistics statistics_;
    long long count_ = 0;
    double pendingStart_ = std::numeric_limits<double>::quiet_NaN();
    double firstStart_ = std::numeric_limits<double>::quiet_NaN();
    double offset_ = 0.0;     /* x of the current run's start */
    double lastSeconds_ = 0.0; /* of the current run's last reading */
    double lastX_ = 0.0;
    std::vector<double> runStarts_;
    double earliest_ = 0.0;
    double latest_ = 0.0;
    double lowest_ = 0.0;
    double highest_ = 0.0;
    std::vector<PlotDataPoint> points_;
    std::vector<PlotDataBucket> buckets_;
    double bucketWidth_ = 1.0 / static_cast<double>(PlotDataBuckets);
    BoundedSummary intervals_;
    std::vector<PlotDataRun> runList_;
    PlotDataRun next_; /* limits and offset waiting for the next run */
    PlotDataRun &current() { return runList_.back(); }
    std::vector<PlotDataOutage> gaps_; /* the longest gaps, and those the file reports */
    double shortestKept_ = 0.0;        /* of gaps_ the file does not report */
};

#endif /* POWERMETER_HOST_PLOT_DATA_H */
