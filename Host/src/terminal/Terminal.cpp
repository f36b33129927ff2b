#include "terminal/Terminal.h"

#include "run/Interrupt.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

#if defined(_WIN32)
static HANDLE TerminalHandle(std::FILE *stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}
#endif

bool TerminalIsInteractive(std::FILE *stream)
{
#if defined(_WIN32)
    // _isatty is also true for the NUL device; a console has a console mode.
    DWORD mode = 0;
    return _isatty(_fileno(stream)) && GetConsoleMode(TerminalHandle(stream), &mode);
#else
    return isatty(fileno(stream)) != 0;
#endif
}

int TerminalColumns(std::FILE *stream, int fallback)
{
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(TerminalHandle(stream), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
#else
    struct winsize size;
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    return fallback;
}

int TerminalRows(std::FILE *stream, int fallback)
{
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(TerminalHandle(stream), &info))
        return info.srWindow.Bottom - info.srWindow.Top + 1;
#else
    struct winsize size;
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_row > 0)
        return size.ws_row;
#endif
    return fallback;
}

bool TerminalUsesUtf8()
{
#if defined(_WIN32)
    return true; // the screen is written as UTF-16
#else
    // The first of these that is set decides, as for setlocale().
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value == nullptr || *value == '\0')
            continue;
        std::string text(value);
        for (char &c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
    }
    return false;
#endif
}

#if defined(_WIN32)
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

void TerminalEchoOff()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (TerminalEchoOffNow || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return;
    TerminalInput = input;
    TerminalInputMode = mode;
    if (SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        TerminalEchoOffNow = true;
}

void TerminalEchoRestore()
{
    if (!TerminalEchoOffNow)
        return;
    // Keys typed meanwhile are not handed to the shell afterwards.
    FlushConsoleInputBuffer(TerminalInput);
    SetConsoleMode(TerminalInput, TerminalInputMode);
    TerminalEchoOffNow = false;
}

bool TerminalEchoIsOff()
{
    return TerminalEchoOffNow;
}

static void TerminalRestoreAtExit()
{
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
    TerminalConsole = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    InterruptOnExit(TerminalRestoreAtExit);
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
    std::fflush(stream);
    HANDLE handle = TerminalHandle(stream);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(handle, &info))
        return false;
    SHORT width = info.dwSize.X;
    COORD position = {0, info.srWindow.Top};
    if (whole)
        TerminalEraseTo(handle, position,
                        static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1) * static_cast<DWORD>(width));
    SetConsoleCursorPosition(handle, position);
    bool written = true;
    std::size_t start = 0;
    for (std::size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = screen.substr(start, end - start);
        std::wstring wide(line.size() + 1, L'\0');
        int length = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), &wide[0],
                                         static_cast<int>(wide.size()));
        DWORD count = 0;
        written = WriteConsoleW(handle, wide.data(), static_cast<DWORD>(length > 0 ? length : 0), &count, nullptr) &&
                  written;
        if (GetConsoleScreenBufferInfo(handle, &info) && info.dwCursorPosition.X < width)
            TerminalEraseTo(handle, info.dwCursorPosition, width - info.dwCursorPosition.X);
        // No line feed after the last line: the window would scroll.
        if (end + 1 < screen.size())
            written = WriteConsoleW(handle, L"\n", 1, &count, nullptr) && written;
    }
    if (GetConsoleScreenBufferInfo(handle, &info)) {
        int rows = info.srWindow.Bottom - info.dwCursorPosition.Y;
        COORD below = {0, static_cast<SHORT>(info.dwCursorPosition.Y + 1)};
        if (rows > 0)
            TerminalEraseTo(handle, below, static_cast<DWORD>(rows) * width);
    }
    return written;
}

bool TerminalScreenEnd(std::FILE *stream)
{
    InterruptOnExit(nullptr);
    TerminalShowCursor(TerminalHandle(stream));
    TerminalEchoRestore();
    if (TerminalConsole != INVALID_HANDLE_VALUE)
        CloseHandle(TerminalConsole);
    TerminalConsole = INVALID_HANDLE_VALUE;
    bool written = std::fputs("\n", stream) >= 0;
    return std::fflush(stream) == 0 && written;
}
#else
/* The terminal's own descriptor, whatever descriptor 1 is sent to
 * meanwhile: where a second Ctrl-C shows the cursor again. */
static int TerminalDescriptor = -1;
static const char TerminalRestoreSequence[] = "\033[0m\033[?25h\n";

/* Standard input's terminal settings before the echo was turned off. */
static struct termios TerminalInputSettings;
static bool TerminalEchoOffNow = false;

void TerminalEchoOff()
{
    struct termios settings;
    if (TerminalEchoOffNow || !isatty(0) || tcgetattr(0, &settings) != 0)
        return;
    TerminalInputSettings = settings;
    // Keys are neither shown nor gathered into lines; Ctrl-C still works.
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    if (tcsetattr(0, TCSANOW, &settings) == 0)
        TerminalEchoOffNow = true;
}

/* Safe in a signal handler: tcsetattr only. */
void TerminalEchoRestore()
{
    if (!TerminalEchoOffNow)
        return;
    // Keys typed meanwhile are not handed to the shell afterwards.
    tcsetattr(0, TCSAFLUSH, &TerminalInputSettings);
    TerminalEchoOffNow = false;
}

bool TerminalEchoIsOff()
{
    return TerminalEchoOffNow;
}

static void TerminalRestoreAtExit()
{
    if (TerminalDescriptor >= 0) {
        ssize_t ignored = write(TerminalDescriptor, TerminalRestoreSequence, sizeof TerminalRestoreSequence - 1);
        (void)ignored;
    }
    TerminalEchoRestore();
}

static bool TerminalWrite(std::FILE *stream, const std::string &text)
{
    errno = 0;
    bool written = std::fputs(text.c_str(), stream) >= 0;
    return std::fflush(stream) == 0 && written && !std::ferror(stream);
}

bool TerminalScreenBegin(std::FILE *stream)
{
    if (!TerminalIsInteractive(stream))
        return false;
    TerminalDescriptor = dup(fileno(stream));
    InterruptOnExit(TerminalRestoreAtExit);
    TerminalEchoOff();
    // A write that fails here fails again at the first draw, which says so.
    (void)TerminalWrite(stream, "\033[2J\033[?25l");
    return true;
}

bool TerminalScreenDraw(std::FILE *stream, const std::string &screen, bool whole)
{
    // Home, then every line erases what is left of the previous screen's
    // line: redrawn in place without flicker. No line feed after the last
    // line, so that a screen as high as the terminal does not scroll it.
    std::string text = whole ? "\033[2J\033[H" : "\033[H";
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (screen[i] != '\n')
            text += screen[i];
        else
            text += i + 1 < screen.size() ? "\033[K\n" : "\033[K";
    }
    text += "\033[J";
    return TerminalWrite(stream, text);
}

bool TerminalScreenEnd(std::FILE *stream)
{
    InterruptOnExit(nullptr);
    TerminalEchoRestore();
    if (TerminalDescriptor >= 0)
        close(TerminalDescriptor);
    TerminalDescriptor = -1;
    return TerminalWrite(stream, "\033[?25h\n");
}
#endif
