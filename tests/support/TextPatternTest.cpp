// The tests' regular expressions: each function as std::regex's own
// would answer, groups and positions in the order the matches come.
#include "TextPattern.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// One row per case; groups and positions stay empty when nothing matches.
struct PatternCase {
    const char *text;
    const char *pattern;
    bool matches;                       /* the whole text */
    bool found;                         /* anywhere */
    std::vector<std::string> groups;    /* of the first match */
    std::vector<std::size_t> positions; /* of every match */
};

TEST(TextPatternTest, MatchesFindsAndGivesGroupsAndPositions)
{
    // In "a1b22c333", "[0-9]+" is found three times, at 1, 3 and 6, yet does not match the whole
    // text because of the letters; the '$' row finds "&amp;" at offset 2, after "x\n".
    const PatternCase cases[] = {
        {"-20.5 dBm", "(-?[0-9]+)\\.([0-9]+) dBm", true, true, {"-20.5 dBm", "-20", "5"}, {0}},
        {"a1b22c333", "[0-9]+", false, true, {"1"}, {1, 3, 6}},
        {"no digits", "[0-9]", false, false, {}, {}},
        {"ab", "a(x)?b", true, true, {"ab", ""}, {0}},
        {"&amp; more", "^&(amp|lt);", false, true, {"&amp;", "amp"}, {0}},
        {"x\n&amp;", "^&amp;", false, false, {}, {}}, // '^' is the text's start only
        {"x\n&amp;", "&amp;$", false, true, {"&amp;"}, {2}},
    };
    for (const PatternCase &c : cases) {
        // Labels each failure with its pattern and text, since all rows share one loop.
        SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
        EXPECT_EQ(PatternMatches(c.text, c.pattern), c.matches);
        EXPECT_EQ(PatternFound(c.text, c.pattern), c.found);
        EXPECT_EQ(PatternGroups(c.text, c.pattern), c.groups);
        std::vector<std::vector<std::string>> all = PatternAll(c.text, c.pattern);
        EXPECT_EQ(PatternPositions(c.text, c.pattern), c.positions);
        // Asserted rather than expected so that the indexing below never goes past either vector.
        ASSERT_EQ(all.size(), c.positions.size());
        if (!all.empty()) {
            // PatternAll's first entry must be exactly what PatternGroups gives.
            EXPECT_EQ(all[0], c.groups);
        }
        // Ties each position to its match: at position 3, taking the length of "22" out of the
        // text must give "22" back.
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(std::string(c.text).substr(c.positions[i], all[i][0].size()), all[i][0]) << i;
    }
}

TEST(TextPatternTest, ReplacesEveryMatchWithItsGroups)
{
    // Each row holds a text, a pattern, the replacement format and the expected result.
    struct {
        const char *text;
        const char *pattern;
        const char *with;
        const char *replaced;
    } const cases[] = {
        {"a1b22", "[0-9]+", "#", "a#b#"},
        {"x=1,y=2", "([a-z])=([0-9])", "$2=$1", "1=x,2=y"},
        {"abc", "z", "!", "abc"},
    };
    // "$2=$1" swaps the two groups, so "x=1" becomes "1=x"; a pattern that never matches leaves
    // the text as it was.
    for (const auto &c : cases)
        EXPECT_EQ(PatternReplaced(c.text, c.pattern, c.with), c.replaced) << c.pattern << " in " << c.text;
}

} // namespace
