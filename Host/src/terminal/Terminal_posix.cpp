#include "terminal/Terminal.h"

#include <atomic>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

bool TerminalIsInteractive(std::FILE *stream)
{
    return isatty(fileno(stream)) != 0;
}

int TerminalColumns(std::FILE *stream, int fallback)
{
    struct winsize size;
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return fallback;
}

int TerminalRows(std::FILE *stream, int fallback)
{
    struct winsize size;
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_row > 0)
        return size.ws_row;
    return fallback;
}

bool TerminalUsesUtf8()
{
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
}

/* The terminal's own descriptor, whatever descriptor 1 is sent to
 * meanwhile: where a second Ctrl-C shows the cursor again. */
static int TerminalDescriptor = -1;
static const char TerminalRestoreSequence[] = "\033[0m\033[?25h\n";

/* Standard input's terminal settings before the echo was turned off. */
static struct termios TerminalInputSettings;
static bool TerminalEchoOffNow = false;

static void TerminalEchoOff()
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
static void TerminalEchoRestore()
{
    if (!TerminalEchoOffNow)
        return;
    // Keys typed meanwhile are not handed to the shell afterwards.
    tcsetattr(0, TCSAFLUSH, &TerminalInputSettings);
    TerminalEchoOffNow = false;
}

void TerminalRestore()
{
    if (TerminalDescriptor >= 0) {
        ssize_t ignored = write(TerminalDescriptor, TerminalRestoreSequence, sizeof TerminalRestoreSequence - 1);
        (void)ignored;
    }
    TerminalEchoRestore();
}

static const char TerminalHideSequence[] = "\033[?25l";
static std::atomic<bool> TerminalResumedFlag(false);

/* Ctrl-Z: the terminal as the shell wants it, then stopped as usual; on
 * `fg` the program goes on here and takes the terminal again. Only what
 * is safe in a signal handler. */
extern "C" void TerminalSuspend(int signal)
{
    int saved = errno;
    bool echoWasOff = TerminalEchoOffNow;
    TerminalRestore();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal); // stops here until SIGCONT
    sigprocmask(SIG_BLOCK, &only, nullptr);
    std::signal(signal, TerminalSuspend);
    if (echoWasOff)
        TerminalEchoOff();
    if (TerminalDescriptor >= 0) {
        ssize_t ignored = write(TerminalDescriptor, TerminalHideSequence, sizeof TerminalHideSequence - 1);
        (void)ignored;
    }
    TerminalResumedFlag = true;
    errno = saved;
}

bool TerminalResumed()
{
    return TerminalResumedFlag.exchange(false);
}

bool TerminalResumePending()
{
    return TerminalResumedFlag.load();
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
    TerminalEchoOff();
    std::signal(SIGTSTP, TerminalSuspend);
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
    std::signal(SIGTSTP, SIG_DFL);
    TerminalEchoRestore();
    if (TerminalDescriptor >= 0)
        close(TerminalDescriptor);
    TerminalDescriptor = -1;
    return TerminalWrite(stream, "\033[?25h\n");
}
