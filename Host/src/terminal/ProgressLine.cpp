/*
 * Draws the progress text over itself on stderr after a carriage return. It remembers the text's
 * length, so clear can blank exactly that many columns and return the cursor to the start of the
 * line.
 */
#include "terminal/ProgressLine.h"

#include "terminal/Progress.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <string>

ProgressLine::ProgressLine(long total) : total_(total), enabled_(TerminalIsInteractive(stderr)) {}

void ProgressLine::show(long done, double elapsedSeconds)
{
    if (!enabled_ || elapsedSeconds < 1.0)
        return;
    std::string text = ProgressText(done, total_, elapsedSeconds);
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    shown_ = text.size();
}

void ProgressLine::clear()
{
    if (shown_ == 0)
        return;
    std::fprintf(stderr, "\r%s\r", std::string(shown_, ' ').c_str());
    std::fflush(stderr);
    shown_ = 0;
}
