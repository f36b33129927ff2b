/* The valid word closest to a mistyped one, for "did you mean" hints. */
#ifndef POWERMETER_HOST_NEAREST_WORD_H
#define POWERMETER_HOST_NEAREST_WORD_H

#include <string>
#include <vector>

/* How many single-letter edits (insert, delete, change, swap two
 * neighbours) turn one word into the other. */
std::size_t WordDistance(const std::string &from, const std::string &to);

/* The one candidate that word begins, if only one does; otherwise the
 * candidate fewest edits from word, the first of equals, or "" when
 * even that one is too far to be a typing slip (more than a third of the
 * word's letters, and more than two). */
std::string NearestWord(const std::string &word, const std::vector<std::string> &candidates);

#endif /* POWERMETER_HOST_NEAREST_WORD_H */
