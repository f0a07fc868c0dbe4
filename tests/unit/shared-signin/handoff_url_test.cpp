/*
 * Checks the exact text of a hand-off address, step by step. One table reduces a target address to
 * a local path, a second escapes text byte by byte, and the last test feeds the reduced path into
 * the finished session address, so a change in either step shows up there too.
 */
#include "shared_signin/handoff_url.hpp"

#include <gtest/gtest.h>

#include <string>

namespace morvek::signin {
namespace {

constexpr const char* kOrigin = "https://app.morvek.example";

struct Case {
  std::string input;
  std::string expected;
};

TEST(SafeNextPath, ReducesAnyUrlToAPathOnTheSameOrigin) {
  const std::string origin = kOrigin;
  const Case cases[] = {
      {origin + "/app/quorafen?standalone=1&sv=1.0.0.2", "/app/quorafen?standalone=1&sv=1.0.0.2"},
      {origin, "/"},
      {origin + "?a=1", "/?a=1"},
      {origin + "#top", "/#top"},
      {origin + ":8443/p", "/p"},
      {origin + "//other/x", "/other/x"},
      {"  /app/x  ", "/app/x"},
      {"/app/x?y=1", "/app/x?y=1"},
      {"/a//b", "/a//b"},
      {"app/x", "/x"},
      {"?q=1", "/?q=1"},
      {"", "/"},
      {"///", "/"},
      {"/p?u=x://y/z", "/z"},
      // White space as Unicode defines it: a no-break space and an ideographic space.
      {"\u00A0/app/x\u3000", "/app/x"},
      {"https://user:pw@host:1/a#frag", "/a#frag"},
      {"no-slash-at-all", "/"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(safe_next_path(input), expected) << "input: " << input;
  }
}

TEST(PercentEncodeUnreserved, KeepsOnlyTheUnreservedBytes) {
  // Escaping works on bytes, so the two UTF-8 bytes of U+00E9 become two escapes, with upper-case
  // hex digits.
  const Case cases[] = {
      {"/app/quorafen?standalone=1&sv=1.0.0.2",
       "%2Fapp%2Fquorafen%3Fstandalone%3D1%26sv%3D1.0.0.2"},
      {"/a b", "%2Fa%20b"},
      {"A-z_0.9~", "A-z_0.9~"},
      {"+%", "%2B%25"},
      {"\u00E9", "%C3%A9"},
      {"", ""},
      {std::string("\x01\x7F#", 3), "%01%7F%23"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percent_encode_unreserved(input), expected) << "input: " << input;
  }
}

TEST(SsoSessionUrl, EncodesTicketAndNextInThatOrder) {
  EXPECT_EQ(sso_session_url(
                kOrigin, "ab+/=cd",
                safe_next_path(std::string(kOrigin) + "/app/quorafen?standalone=1&sv=1.0.0.2")),
            "https://app.morvek.example/api/sso/session?ticket=ab%2B%2F%3Dcd"
            "&next=%2Fapp%2Fquorafen%3Fstandalone%3D1%26sv%3D1.0.0.2");
  // Unescaped, the '#' would end the query and start a fragment.
  EXPECT_EQ(sso_session_url(kOrigin, "t", "/a b#f"),
            "https://app.morvek.example/api/sso/session?ticket=t&next=%2Fa%20b%23f");
}

}  // namespace
}  // namespace morvek::signin
