/*
 * Carries out the terminal interface through the Windows console API rather than escape sequences.
 * TerminalScreenBegin checks that the stream is a console, opens CONOUT$ for TerminalRestore,
 * hides the cursor and turns input echo off. TerminalScreenDraw then writes each line as UTF-16
 * with WriteConsoleW and blanks the cells the previous screen left. TerminalScreenEnd undoes what
 * TerminalScreenBegin did. The echo state (saved input handle, saved mode, whether echo is off) is
 * shared by the echo helpers and TerminalRestore. Ctrl-Z suspension does not exist here, so both
 * resume queries are constant.
 */
#include "terminal/Terminal.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <io.h>
#include <windows.h>

static HANDLE TerminalHandle(std::FILE *stream)
{
    // Maps the C runtime descriptor to the console handle that the console API calls need.
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool TerminalIsInteractive(std::FILE *stream)
{
    // _isatty is also true for the NUL device; a console has a console mode.
    DWORD mode = 0;
    return _isatty(_fileno(stream)) && GetConsoleMode(TerminalHandle(stream), &mode);
}

int TerminalColumns(std::FILE *stream, int fallback)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    // Uses the visible window, not the whole screen buffer, so the result is what the user sees.
    if (GetConsoleScreenBufferInfo(TerminalHandle(stream), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return fallback;
}

int TerminalRows(std::FILE *stream, int fallback)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(TerminalHandle(stream), &info))
        return info.srWindow.Bottom - info.srWindow.Top + 1;
    return fallback;
}

bool TerminalUsesUtf8()
{
    // WriteConsoleW draws UTF-16 whatever the console's code page, so block characters are always
    // available.
    return true; // the screen is written as UTF-16
}

// Overwrites cells counted from `from` with spaces and leaves their attributes as they are. A
// count larger than the rest of the row continues onto the following rows, which the whole-window
// and below-screen erasures rely on.
static void TerminalEraseTo(HANDLE handle, COORD from, DWORD cells)
{
    DWORD written = 0;
    FillConsoleOutputCharacterW(handle, L' ', cells, from, &written);
}

/* The console itself, whatever standard output is sent to meanwhile: what
 * a second Ctrl-C restores. */
static HANDLE TerminalConsole = INVALID_HANDLE_VALUE;

static void TerminalShowCursor(HANDLE handle)
{
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(handle, &cursor)) {
        cursor.bVisible = TRUE;
        SetConsoleCursorInfo(handle, &cursor);
    }
}

/* The console's input and its mode before the echo was turned off. */
static HANDLE TerminalInput = INVALID_HANDLE_VALUE;
static DWORD TerminalInputMode = 0;
static bool TerminalEchoOffNow = false;

static void TerminalEchoOff()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // Returns early when echo is already off, so the saved mode stays the original one and is not
    // replaced by the echo-off mode. Also returns when standard input is not a console.
    if (TerminalEchoOffNow || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return;
    TerminalInput = input;
    TerminalInputMode = mode;
    // Only echo is cleared; line input and Ctrl-C processing keep the modes they had.
    if (SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        TerminalEchoOffNow = true;
}

static void TerminalEchoRestore()
{
    if (!TerminalEchoOffNow)
        return;
    // Keys typed meanwhile are not handed to the shell afterwards.
    FlushConsoleInputBuffer(TerminalInput);
    // Puts back the mode saved by TerminalEchoOff, which is valid only while TerminalEchoOffNow is
    // set.
    SetConsoleMode(TerminalInput, TerminalInputMode);
    TerminalEchoOffNow = false;
}

void TerminalRestore()
{
    // Uses the separately opened CONOUT$ handle, so the cursor reappears even when standard output
    // has since been redirected.
    if (TerminalConsole != INVALID_HANDLE_VALUE)
        TerminalShowCursor(TerminalConsole);
    TerminalEchoRestore();
}

bool TerminalScreenBegin(std::FILE *stream)
{
    HANDLE handle = TerminalHandle(stream);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!TerminalIsInteractive(stream) || !GetConsoleScreenBufferInfo(handle, &info))
        return false;
    // If this open fails, TerminalConsole stays INVALID_HANDLE_VALUE and TerminalRestore only
    // restores the echo.
    TerminalConsole = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_CURSOR_INFO cursor;
    if (GetConsoleCursorInfo(handle, &cursor)) {
        cursor.bVisible = FALSE;
        SetConsoleCursorInfo(handle, &cursor);
    }
    TerminalEchoOff();
    return true;
}

bool TerminalScreenDraw(std::FILE *stream, const std::string &screen, bool whole)
{
    // Flushes text still buffered in the stdio stream so it cannot land after the console writes
    // below.
    std::fflush(stream);
    HANDLE handle = TerminalHandle(stream);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(handle, &info))
        return false;
    // Erasures use the buffer's width, which can be wider than the window, so leftover text
    // outside the visible columns is blanked too.
    SHORT width = info.dwSize.X;
    // The screen starts at the top row of the visible window, not at row 0 of the buffer.
    COORD position = {0, info.srWindow.Top};
    if (whole)
        TerminalEraseTo(handle, position,
                        static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1) * static_cast<DWORD>(width));
    SetConsoleCursorPosition(handle, position);
    bool written = true;
    std::size_t start = 0;
    // Only text followed by a '\n' is drawn, so text after the last line feed is ignored.
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = screen.substr(start, end - start);
        // One UTF-16 unit per UTF-8 byte is always enough, since a character never takes more
        // units than bytes.
        std::wstring wide(line.size() + 1, L'\0');
        int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0],
                                         static_cast<int>(wide.size()));
        DWORD count = 0;
        // A failed conversion gives length 0, so nothing is written for that line. A failure on
        // any line makes the result false while the remaining lines are still drawn.
        written = WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length > 0 ? length : 0), &count, nullptr) &&
                  written;
        // Blanks the rest of the row from where the line ended, replacing the `\033[K` of the ANSI
        // version.
        if (GetConsoleScreenBufferInfo(handle, &info) && info.dwCursorPosition.X < width)
            TerminalEraseTo(handle, info.dwCursorPosition, width - info.dwCursorPosition.X);
        // No line feed after the last line: the window would scroll.
        if (end + 1 < screen.size())
            written = WriteConsoleW(handle, L"\n", 1, &count, nullptr) && written;
    }
    if (GetConsoleScreenBufferInfo(handle, &info)) {
        // For example, window bottom 24 and cursor on row 10 give 14 rows, which are rows 11 to
        // 24, erased as 14 times the buffer width.
        int rows = info.srWindow.Bottom - info.dwCursorPosition.Y;
        COORD below = {0, static_cast<SHORT>(info.dwCursorPosition.Y + 1)};
        if (rows > 0)
            TerminalEraseTo(handle, below, static_cast<DWORD>(rows) * width);
    }
    return written;
}

bool TerminalScreenEnd(std::FILE *stream)
{
    // Shows the cursor on the stream's own handle, the one TerminalScreenBegin hid it on.
    TerminalShowCursor(TerminalHandle(stream));
    TerminalEchoRestore();
    if (TerminalConsole != INVALID_HANDLE_VALUE)
        CloseHandle(TerminalConsole);
    TerminalConsole = INVALID_HANDLE_VALUE;
    // The last drawn line had no line feed, so this moves the shell's prompt below the screen.
    bool written = std::fputs("\n", stream) >= 0;
    return std::fflush(stream) == 0 && written;
}

/* A console has no Ctrl-Z that stops a program. */
bool TerminalResumed()
{
    // Always false: no suspension is possible, so the screen never needs a redraw for that reason.
    return false;
}

bool TerminalResumePending()
{
    return false;
}
