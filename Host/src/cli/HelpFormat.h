/* Help text laid out for reading: wrapped to a width, each option's words
 * beside its name, without CLI11's notes on what needs or excludes what
 * (each option's own words say that). */
#ifndef POWERMETER_HOST_HELP_FORMAT_H
#define POWERMETER_HOST_HELP_FORMAT_H

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

/* The width help is wrapped to: the terminal's on standard output (at most
 * HelpWidest, at least HelpNarrowest), 80 when it is no terminal. */
constexpr std::size_t HelpWidest = 100;
constexpr std::size_t HelpNarrowest = 40;
std::size_t HelpWidth();

/* text, starting at column, wrapped at spaces into lines of at most width
 * columns, every line after the first indented by indent spaces; a word
 * longer than a line stays whole. Line feeds in text are kept. */
std::string HelpWrap(const std::string &text, std::size_t width, std::size_t indent, std::size_t column);

class HelpFormatter : public CLI::Formatter {
  public:
    explicit HelpFormatter(std::size_t width);
    std::string make_help(const CLI::App *app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_option(const CLI::Option *option, bool positional) const override;
    std::string make_option_opts(const CLI::Option *option) const override;
    std::string make_description(const CLI::App *app) const override;
    std::string make_subcommand(const CLI::App *command) const override;
    std::string make_footer(const CLI::App *app) const override;

  private:
    /* "  NAME" padded to the description's column, or on a line of its own
     * when it is wider, then the description wrapped beside it. */
    std::string Entry(const std::string &name, const std::string &description) const;

    std::size_t width_;
};

#endif /* POWERMETER_HOST_HELP_FORMAT_H */
