/* Regular expressions for the tests, all through one file: std::regex
 * costs seconds of compile time in every file that instantiates it, and
 * the tests are built four times over. ECMAScript, as std::regex has it
 * by default: without multiline, '^' and '$' are the text's ends. */
#ifndef POWERMETER_TESTS_TEXT_PATTERN_H
#define POWERMETER_TESTS_TEXT_PATTERN_H

#include <cstddef>
#include <string>
#include <vector>

/* The whole text matches (std::regex_match). */
bool PatternMatches(const std::string &text, const std::string &pattern);

/* A match anywhere in the text (std::regex_search). */
bool PatternFound(const std::string &text, const std::string &pattern);

/* Every match replaced; "$1" and the like in `with` are its groups
 * (std::regex_replace). */
std::string PatternReplaced(const std::string &text, const std::string &pattern, const std::string &with);

/* The first match: [0] the whole of it, [1...] its groups ("" for one that
 * took no part); empty when there is none. */
std::vector<std::string> PatternGroups(const std::string &text, const std::string &pattern);

/* Every match, one after the other, each as PatternGroups gives it. */
std::vector<std::vector<std::string>> PatternAll(const std::string &text, const std::string &pattern);

/* Where each of PatternAll's matches begins in the text. */
std::vector<std::size_t> PatternPositions(const std::string &text, const std::string &pattern);

#endif /* POWERMETER_TESTS_TEXT_PATTERN_H */
