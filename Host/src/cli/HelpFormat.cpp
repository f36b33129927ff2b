/*
 * Lays out the command line's help: it picks a width from the terminal, wraps text by words to
 * that width, and shapes CLI11's help through HelpFormatter. HelpFormatter overrides CLI11's
 * Formatter hooks, and each option and command line goes through Entry. Entry pads the name out to
 * a description column and wraps the description with HelpWrap. The width is fixed when the
 * formatter is built. The footer stays as written at 80 columns or wider; below that it is wrapped
 * line by line, keeping each line's indent.
 */
#include "cli/HelpFormat.h"

#include "terminal/Terminal.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

/* Where option descriptions start. */
constexpr std::size_t HelpColumn = 24;

/* Columns a UTF-8 text takes: one per character. */
std::size_t HelpColumns(const std::string &text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "dBm" is 3 and a
    // two-byte character counts once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::size_t HelpWidth()
{
    // When stdout is piped or redirected, help is laid out at 80 columns whatever the terminal is.
    if (!TerminalIsInteractive(stdout))
        return 80;
    int columns = TerminalColumns(stdout, 80);
    // A zero or negative answer falls back to 80, and the result is then held between
    // HelpNarrowest and HelpWidest.
    return std::clamp(static_cast<std::size_t>(columns > 0 ? columns : 80), HelpNarrowest, HelpWidest);
}

// Runs of spaces collapse to one space between words, and a newline starts a new line at indent.
// Column is where the text begins on its first line, and a word wider than the line is placed
// whole, never broken.
std::string HelpWrap(const std::string &text, std::size_t width, std::size_t indent, std::size_t column)
{
    std::string wrapped;
    bool lineStart = true;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n' || text[at] == ' ') {
            if (text[at] == '\n') {
                wrapped += '\n';
                wrapped.append(indent, ' ');
                column = indent;
                lineStart = true;
            }
            ++at;
            continue;
        }
        std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        std::string word = text.substr(at, end - at);
        std::size_t columns = HelpColumns(word);
        // Example: width 80, column 75 and a 5-column word give 75+1+5 = 81 > 80, so the word
        // starts a new line at indent.
        if (!lineStart && column + 1 + columns > width) {
            wrapped += '\n';
            wrapped.append(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            wrapped += ' ';
            ++column;
        }
        wrapped += word;
        column += columns;
        lineStart = false;
        at = end;
    }
    return wrapped;
}

HelpFormatter::HelpFormatter(std::size_t width) : width_(width)
{
    label("SUBCOMMAND", "COMMAND");
    label("Subcommands", "Commands");
    label("Positionals", "Arguments");
}

std::string HelpFormatter::Entry(const std::string &name, const std::string &description) const
{
    std::string entry = "  " + name;
    std::size_t column = HelpColumns(entry);
    // A narrow terminal gets descriptions on their own lines, indented less.
    std::size_t start = width_ >= 60 ? HelpColumn : 6;
    // Example: at start 24, "  --wait-for-sensor TIME|forever" is wider than 23 columns, so its
    // description begins on the next line at column 24.
    if (column + 1 > start) {
        entry += '\n';
        column = 0;
    }
    entry.append(start - column, ' ');
    return entry + HelpWrap(description, width_, start, start) + "\n";
}

std::string HelpFormatter::make_help(const CLI::App *app, std::string name, CLI::AppFormatMode mode) const
{
    // CLI11 ends a group with a blank line and starts the next with one.
    std::string help = CLI::Formatter::make_help(app, std::move(name), mode);
    // The search resumes at the same place after an erase, so a run of four or more newlines also
    // shrinks to one blank line.
    for (std::size_t at = help.find("\n\n\n"); at != std::string::npos; at = help.find("\n\n\n", at))
        help.erase(at, 1);
    return help;
}

std::string HelpFormatter::make_option(const CLI::Option *option, bool positional) const
{
    // An argument's name says what it is: no type after it.
    std::string name = make_option_name(option, positional) + (positional ? "" : make_option_opts(option));
    return Entry(name, make_option_desc(option));
}

std::string HelpFormatter::make_option_opts(const CLI::Option *option) const
{
    // A switch (type size 0), or an option with no type name, gets nothing after its name.
    if (option->get_type_size() == 0 || option->get_type_name().empty())
        return std::string();
    return " " + option->get_type_name();
}

std::string HelpFormatter::make_description(const CLI::App *app) const
{
    const std::string &description = app->get_description();
    return description.empty() ? std::string() : HelpWrap(description, width_, 0, 0) + "\n";
}

std::string HelpFormatter::make_subcommand(const CLI::App *command) const
{
    return Entry(command->get_name(), command->get_description());
}

std::string HelpFormatter::make_footer(const CLI::App *app) const
{
    // The footer is laid out by hand (examples, the exit code table) in
    // lines that fit 80 columns; only a narrower terminal wraps it.
    const std::string &footer = app->get_footer();
    if (footer.empty())
        return std::string();
    if (width_ >= 80)
        return footer + "\n";
    std::string wrapped;
    std::size_t at = 0;
    while (at < footer.size()) {
        std::size_t end = footer.find('\n', at);
        if (end == std::string::npos)
            end = footer.size();
        std::string line = footer.substr(at, end - at);
        std::size_t indent = line.find_first_not_of(' ');
        indent = indent == std::string::npos ? 0 : indent;
        // A wrapped footer line continues two columns deeper than its own indent, so its
        // continuation stands out under it.
        wrapped += std::string(indent, ' ') + HelpWrap(line.substr(indent), width_, indent + 2, indent) + "\n";
        at = end + 1;
    }
    return wrapped;
}
