/* What the output streams are connected to, and what they can show. */
#ifndef POWERMETER_HOST_TERMINAL_H
#define POWERMETER_HOST_TERMINAL_H

#include <cstdio>
#include <string>

/* True when stream is an interactive terminal (a console on Windows). */
bool TerminalIsInteractive(std::FILE *stream);

/* The terminal's width in columns, or fallback when it cannot be told. */
int TerminalColumns(std::FILE *stream, int fallback);

/* The terminal's height in rows, or fallback when it cannot be told. */
int TerminalRows(std::FILE *stream, int fallback);

/* True when the terminal can show the display's block characters. */
bool TerminalUsesUtf8();

/* ---- A screen redrawn in place -------------------------------------------
 * ANSI sequences on POSIX terminals; the console API on Windows, which
 * every Windows console (and Wine's) obeys, with the text as UTF-16. */

/* Clears the terminal, hides the cursor and turns the echo of typed keys
 * off (when standard input is a terminal); false when stream is no
 * terminal that can be drawn on. */
bool TerminalScreenBegin(std::FILE *stream);

/* Draws screen (UTF-8 lines, each ending in '\n', no more than the
 * terminal's rows) from the top left, erasing whatever of the previous
 * screen it does not cover; the last line ends without a line feed, so
 * that nothing scrolls. whole: the terminal is cleared first (its size
 * changed, and it may have wrapped the old screen). False when the write
 * failed, with errno set. */
bool TerminalScreenDraw(std::FILE *stream, const std::string &screen, bool whole = false);

/* Shows the cursor again, below the screen, and restores the echo. False
 * when the write failed. */
bool TerminalScreenEnd(std::FILE *stream);

/* Ctrl-Z while a screen is shown gives the shell its terminal back (cursor
 * shown, echo on) before the program stops; `fg` takes it again (cursor
 * hidden, echo off) and the screen wants drawing anew. TerminalResumed()
 * tells that once, TerminalResumePending() without forgetting it. */
bool TerminalResumed();
bool TerminalResumePending();

/* Shows the cursor and restores the echo at once, for a program about to
 * end in the middle of a screen; safe in a signal handler. */
void TerminalRestore();

#endif /* POWERMETER_HOST_TERMINAL_H */
