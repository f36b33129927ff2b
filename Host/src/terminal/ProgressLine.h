/* The progress line of a long run on a terminal's stderr, kept out of the
 * way of the run's other lines. */
#ifndef POWERMETER_HOST_PROGRESS_LINE_H
#define POWERMETER_HOST_PROGRESS_LINE_H

#include <cstddef>

class ProgressLine {
public:
    /* total: the readings the run will take; 0 when no end is known. Shown
     * only when stderr is a terminal. */
    explicit ProgressLine(long total);

    /* Drawn once the run has lasted a second. */
    void show(long done, double elapsedSeconds);

    /* Before any other output: the line is erased, to be drawn again. */
    void clear();

private:
    long total_;
    bool enabled_;
    std::size_t shown_ = 0;
};

#endif /* POWERMETER_HOST_PROGRESS_LINE_H */
