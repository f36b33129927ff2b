/* A run of readings as a chart draws it, whichever file it came from. */
#ifndef POWERMETER_HOST_PLOT_RUN_H
#define POWERMETER_HOST_PLOT_RUN_H

#include <limits>
#include <string>
#include <vector>

/* dbm NaN: a failed reading; -inf and +inf are no number either and are
 * drawn like a failed one. */
struct PlotPoint {
    double seconds; /* since the start of the run */
    double dbm;
};

struct PlotRun {
    std::string instrument; /* the title; empty: "power meter run" */
    std::string date;       /* "2026-12-11", or empty */
    /* The plug-in's own power limits; NaN when unknown. Finite readings
     * beyond them are marked apart. */
    double powerMinimum = std::numeric_limits<double>::quiet_NaN();
    double powerMaximum = std::numeric_limits<double>::quiet_NaN();
    /* The offset the readings carry, NaN when none was named. */
    double offsetDb = std::numeric_limits<double>::quiet_NaN();
    std::vector<PlotPoint> points;
};

#endif /* POWERMETER_HOST_PLOT_RUN_H */
