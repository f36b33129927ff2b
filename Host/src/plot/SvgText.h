/* Text and numbers as the chart writes them: XML-safe text, coordinates
 * and figures. */
#ifndef POWERMETER_HOST_SVG_TEXT_H
#define POWERMETER_HOST_SVG_TEXT_H

#include <cstddef>
#include <string>

/* text as XML character data or an attribute value: markup escaped, and
 * what XML cannot hold (bad UTF-8, control characters) as U+FFFD. At most
 * longest characters, then an ellipsis. */
std::string SvgPlotText(const std::string &text, std::size_t longest = 120);

/* Characters, not bytes, of UTF-8 text. */
std::size_t SvgPlotCharacters(const std::string &text);

/* "512.25": two decimals. */
std::string SvgPlotCoordinate(double value);

/* "-20.003" */
std::string SvgPlotDbm(double dbm);

/* A limit as the plug-in gives it: "-100", "12.5". */
std::string SvgPlotShort(double value);

/* "1 reading", "3 readings". */
std::string SvgPlotCount(long long count, const char *what);

#endif /* POWERMETER_HOST_SVG_TEXT_H */
