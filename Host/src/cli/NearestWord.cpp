/*
 * Suggests a valid word for a mistyped one. NearestWord first tries the prefix rule, then ranks
 * every candidate by WordDistance, and keeps the closest only when it is near enough.
 */
#include "cli/NearestWord.h"

#include <algorithm>

std::size_t WordDistance(const std::string &from, const std::string &to)
{
    // Optimal string alignment distance over three rows: words here are
    // option names, a few dozen letters at most.
    std::vector<std::size_t> before(to.size() + 1), previous(to.size() + 1), current(to.size() + 1);
    // Row 0: reaching the first j letters of to from an empty start takes j insertions.
    for (std::size_t j = 0; j <= to.size(); ++j)
        previous[j] = j;
    for (std::size_t i = 1; i <= from.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            std::size_t change = from[i - 1] == to[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            // A swap of two neighbours counts as one edit, looked up two rows back. So "ab" to
            // "ba" gives 1, not 2.
            if (i > 1 && j > 1 && from[i - 1] == to[j - 2] && from[i - 2] == to[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows: before takes row i-1, previous takes row i, and current reuses the
        // oldest buffer, which the next pass overwrites. So previous ends holding the last row, or
        // row 0 when from is empty.
        before.swap(previous);
        previous.swap(current);
    }
    return previous[to.size()];
}

std::string NearestWord(const std::string &word, const std::vector<std::string> &candidates)
{
    // A word cut short ("--cont") means the one candidate it begins.
    std::vector<std::string> begun;
    for (const std::string &candidate : candidates) {
        if (candidate.size() > word.size() && candidate.compare(0, word.size(), word) == 0)
            begun.push_back(candidate);
    }
    // A word of dashes alone, or an empty word, begins every longer option, so it never counts as
    // cut short.
    if (begun.size() == 1 && word.find_first_not_of('-') != std::string::npos)
        return begun.front();
    std::string nearest;
    std::size_t best = 0;
    for (const std::string &candidate : candidates) {
        std::size_t distance = WordDistance(word, candidate);
        if (nearest.empty() || distance < best) {
            nearest = candidate;
            best = distance;
        }
    }
    // Example: "--coutn" has 7 letters, which allows max(2, 7/3 = 2) = 2 edits. "--count" is one
    // swap away, so it is offered.
    std::size_t allowed = std::max<std::size_t>(2, word.size() / 3);
    return best <= allowed ? nearest : std::string();
}
