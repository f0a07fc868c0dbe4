/*
 * Checks how label patterns with "*" are compiled and matched. Each pattern is first compiled,
 * which may refuse it, and only a compiled one is asked about labels.
 */
#include "context/label_pattern.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qf::context {
namespace {

TEST(LabelPattern, GlobsOverTheWholeLabel) {
  struct Case {
    std::string glob;
    std::string label;
    bool matches;
  };
  // A star stands for any run of characters, even none, and a star inside a label is an ordinary
  // character. In "ab*ba" the two fixed ends need 4 characters, so the 3 of "aba" cannot serve
  // both.
  const std::vector<Case> cases = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "xmain", false},
      {"main", "", false},
      {"morvek-battle-*", "morvek-battle-", true},
      {"morvek-battle-*", "morvek-battle-42", true},
      {"morvek-battle-*", "morvek-battle", false},
      {"morvek-battle-*", "Morvek-battle-1", false},
      {"morvek-battle-*", "x-morvek-battle-1", false},
      {"private-*", "private-", true},
      {"private-*", "private-a-b*c", true},
      {"private-*", "private", false},
      {"*", "", true},
      {"*", "anything", true},
      {"a*b*c", "abc", true},
      {"a*b*c", "a-b-b-c", true},
      {"a*b*c", "ab", false},
      {"a*b*c", "acb", false},
      {"*-end", "x-end", true},
      {"*-end", "-en", false},
      {"ab*ba", "aba", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glob + " vs \"" + c.label + "\"");
    const auto pattern = LabelPattern::compile(c.glob);
    // Ends the test on a refused pattern, because the next line reads through the optional.
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->matches(c.label), c.matches);
  }
}

// These characters are refused when compiling, not matched literally, so a pattern written for a
// richer glob syntax cannot quietly mean something else.
TEST(LabelPattern, RefusesGlobSyntaxWithoutAMeaningHere) {
  for (const std::string glob : {"main?", "[m]ain", "main]", "ma\\in"}) {
    EXPECT_FALSE(LabelPattern::compile(glob).has_value()) << glob;
  }
}

}  // namespace
}  // namespace qf::context
