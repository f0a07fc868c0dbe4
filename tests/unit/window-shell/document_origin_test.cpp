/*
 * Runs same_origin over pairs of addresses and expects the same answer with the arguments swapped.
 */
#include "document_origin.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qf::shell::detail {
namespace {

TEST(DocumentOrigin, SameSchemeHostAndPortIsTheSameOrigin) {
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  // Path, query, fragment and host letter case make no difference, and :443 equals no port under
  // https. about:blank matches itself, but empty or unreadable text matches nothing, not even an
  // identical copy. The a.example.evil row would wrongly match if hosts were compared by prefix.
  const Case cases[] = {
      {"https://a.example/x?q=1#f", "https://a.example/y", true},
      {"https://a.example/", "https://A.Example/", true},
      {"https://a.example:443/", "https://a.example/", true},
      {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", true},
      {"morvek-app://localhost/index.html", "morvek-app://localhost/virtual?q=1", true},
      {"about:blank", "about:blank", true},
      {"https://a.example/", "http://a.example/", false},
      {"https://a.example/", "https://b.example/", false},
      {"https://a.example/", "https://a.example.evil/", false},
      {"https://a.example/", "https://a.example:8443/", false},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8081/", false},
      {"morvek-app://localhost/index.html", "http://localhost/index.html", false},
      {"morvek-app://localhost/index.html", "about:blank", false},
      {"https://a.example/", "", false},
      {"", "", false},
      {"no url at all", "no url at all", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_origin(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(same_origin(c.b, c.a), c.same) << c.b << " | " << c.a;
  }
}

}  // namespace
}  // namespace qf::shell::detail
