/*
 * Wraps std::regex so that every test reaches it through these few functions. Each call compiles
 * its pattern anew, and an invalid pattern throws std::regex_error. PatternMatches, PatternFound
 * and PatternReplaced pass straight through to the standard calls. PatternGroups, PatternAll and
 * PatternPositions turn matches into plain strings and offsets with Groups. PatternAll and
 * PatternPositions walk the same std::sregex_iterator sequence, so their entries pair up one for
 * one.
 */
#include "TextPattern.h"

#include <regex>

namespace {

// Entry 0 is the whole match and the rest are the groups in order; a group that took no part gives
// an empty string.
std::vector<std::string> Groups(const std::smatch &match)
{
    std::vector<std::string> groups;
    groups.reserve(match.size());
    for (const std::ssub_match &group : match)
        groups.push_back(group.str());
    return groups;
}

} // namespace

bool PatternMatches(const std::string &text, const std::string &pattern)
{
    return std::regex_match(text, std::regex(pattern));
}

bool PatternFound(const std::string &text, const std::string &pattern)
{
    return std::regex_search(text, std::regex(pattern));
}

std::string PatternReplaced(const std::string &text, const std::string &pattern, const std::string &with)
{
    return std::regex_replace(text, std::regex(pattern), with);
}

std::vector<std::string> PatternGroups(const std::string &text, const std::string &pattern)
{
    std::smatch match;
    // No match gives an empty vector, which sets it apart from a match, whose vector always has at
    // least the whole match.
    if (!std::regex_search(text, match, std::regex(pattern)))
        return {};
    return Groups(match);
}

std::vector<std::vector<std::string>> PatternAll(const std::string &text, const std::string &pattern)
{
    std::vector<std::vector<std::string>> all;
    std::regex compiled(pattern);
    // The iterator resumes after each match, so matches never overlap: "[0-9]+" over "a1b22c333"
    // yields "1", "22", "333".
    for (std::sregex_iterator it(text.begin(), text.end(), compiled), end; it != end; ++it)
        all.push_back(Groups(*it));
    return all;
}

std::vector<std::size_t> PatternPositions(const std::string &text, const std::string &pattern)
{
    std::vector<std::size_t> positions;
    std::regex compiled(pattern);
    for (std::sregex_iterator it(text.begin(), text.end(), compiled), end; it != end; ++it)
        positions.push_back(static_cast<std::size_t>(it->position()));
    return positions;
}
