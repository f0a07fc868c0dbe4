/*
 * Checks that replace_lone_surrogate_escapes rewrites, in place, the JSON escapes of surrogates
 * that lack their partner.
 */
#include "js_value_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qf::shell::detail {
namespace {

TEST(PageValueJson, UnpairedSurrogateEscapesBecomeTheReplacementCharacter) {
  // In the fifth row the first ud83d escape is followed by another high half and is replaced,
  // while the second pairs with ude00 and stays. After a doubled backslash, ud800 is plain text,
  // not an escape. Cut-off escapes are left as they are.
  const std::pair<std::string, std::string> cases[] = {
      {R"(["a\ud800b"])", R"(["a\ufffdb"])"},
      {R"(["\udc00"])", R"(["\ufffd"])"},
      {R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
      {R"(["\ud83d\ude00\ud83d"])", R"(["\ud83d\ude00\ufffd"])"},
      {R"(["\ud83d\ud83d\ude00"])", R"(["\ufffd\ud83d\ude00"])"},
      {R"(["\\ud800"])", R"(["\\ud800"])"},
      {R"(["\\\ud800"])", R"(["\\\ufffd"])"},
      {R"({"\ud800":"\u0041\uD800"})", R"({"\ufffd":"\u0041\ufffd"})"},
      {R"(["\ud80"])", R"(["\ud80"])"},
      {R"(["\)", R"(["\)"},
  };
  for (const auto& [text, expected] : cases) {
    std::string json = text;
    replace_lone_surrogate_escapes(json);
    EXPECT_EQ(json, expected) << text;
  }
}

}  // namespace
}  // namespace qf::shell::detail
