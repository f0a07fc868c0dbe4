#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/app_context.hpp"

namespace qf::context {
namespace {

TEST(SemanticVersion, Parses) {
  struct Case {
    std::string text;
    SemanticVersion expected;
  };
  const std::vector<Case> cases = {
      {"1.0.0", {1, 0, 0, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
      {"1.2.3-0.x-y.7", {1, 2, 3, "0.x-y.7", ""}},
      {"1.2.3+build.001", {1, 2, 3, "", "build.001"}},
      {"1.2.3-rc.1+exp.sha.5114f85", {1, 2, 3, "rc.1", "exp.sha.5114f85"}},
      {"1.0.0-a-b+c-d", {1, 0, 0, "a-b", "c-d"}},
      {"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto version = parse_semantic_version(c.text);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->major, c.expected.major);
    EXPECT_EQ(version->minor, c.expected.minor);
    EXPECT_EQ(version->patch, c.expected.patch);
    EXPECT_EQ(version->pre_release, c.expected.pre_release);
    EXPECT_EQ(version->build, c.expected.build);
  }
}

TEST(SemanticVersion, Refuses) {
  const std::vector<std::string> texts = {
      "",
      "1",
      "1.0",
      "1.0.0.0",
      "01.0.0",
      "1.00.0",
      "1.0.00",
      "v1.0.0",
      "1.0.0-",
      "1.0.0+",
      "1.0.0-01",
      "1.0.0-a..b",
      "1.0.0-a_b",
      "1.0.0+a+b",
      "1..0",
      " 1.0.0",
      "1.0.0 ",
      "-1.0.0",
      "18446744073709551616.0.0",
  };
  for (const auto& text : texts) {
    EXPECT_FALSE(parse_semantic_version(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace qf::context
