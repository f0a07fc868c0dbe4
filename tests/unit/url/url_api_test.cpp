// What the conformance data does not show: the accessors other modules use, byte input that is
// not UTF-8, and strict domain to ASCII.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/url.hpp"

namespace {

using qf::url::HostType;

struct AccessorCase {
  const char* input;
  const char* scheme;
  const char* hostname;
  HostType host_type;
  // Empty when the URL names no port or names its scheme's default, so 443 on https reads as none,
  // while an explicit 0 is kept as 0.
  std::optional<std::uint16_t> port;
  bool special;
  bool opaque_path;
};

TEST(UrlApi, Accessors) {
  // In "0x7f.1" the first part is 127 and the last fills the remaining three bytes, giving
  // 127.0.0.1. The "sc" scheme is not special, so its host keeps "%41" undecoded. The "b\xC3\xBC"
  // literal is split because the "c" that follows would be read as another hex digit of the
  // escape.
  const AccessorCase cases[] = {
      {"https://app.morvek.example/app/quorafen?standalone=1&sv=1.0.0.2", "https",
       "app.morvek.example", HostType::kDomain, std::nullopt, true, false},
      {"HTTPS://APP.Morvek.Example:443/", "https", "app.morvek.example", HostType::kDomain,
       std::nullopt, true, false},
      {"https://app.morvek.example:8443/", "https", "app.morvek.example", HostType::kDomain, 8443,
       true, false},
      {"http://[::1]:0/", "http", "[::1]", HostType::kIpv6, 0, true, false},
      {"http://0x7f.1/", "http", "127.0.0.1", HostType::kIpv4, std::nullopt, true, false},
      {"https://b\xC3\xBC"
       "cher.example/",
       "https", "xn--bcher-kva.example", HostType::kDomain, std::nullopt, true, false},
      {"file:///tmp/x", "file", "", HostType::kEmpty, std::nullopt, true, false},
      {"sc://h%41st/", "sc", "h%41st", HostType::kOpaque, std::nullopt, false, false},
      {"mailto:someone@example.org", "mailto", "", HostType::kNone, std::nullopt, false, true},
  };
  for (const AccessorCase& c : cases) {
    const auto url = qf::url::parse(c.input);
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->scheme(), c.scheme) << c.input;
    EXPECT_EQ(url->hostname(), c.hostname) << c.input;
    EXPECT_EQ(url->host_type(), c.host_type) << c.input;
    EXPECT_EQ(url->has_host(), c.host_type != HostType::kNone) << c.input;
    EXPECT_EQ(url->port_number(), c.port) << c.input;
    EXPECT_EQ(url->is_special(), c.special) << c.input;
    EXPECT_EQ(url->has_opaque_path(), c.opaque_path) << c.input;
  }
}

TEST(UrlApi, InvalidUtf8ReadsAsReplacementCharacter) {
  // %EF%BF%BD is U+FFFD in UTF-8. The cut-off sequence E2 82 is replaced once as a whole, but 80
  // cannot follow F0, nor AF follow C0, so those bytes are replaced one by one.
  const struct {
    const char* input;
    const char* href;
  } cases[] = {
      {"https://h/\xFF", "https://h/%EF%BF%BD"},
      {"https://h/?\xE2\x82", "https://h/?%EF%BF%BD"},
      {"https://h/#\xF0\x80", "https://h/#%EF%BF%BD%EF%BF%BD"},
      {"sc:\xC0\xAF", "sc:%EF%BF%BD%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    const auto url = qf::url::parse(c.input);
    ASSERT_TRUE(url.has_value()) << c.href;
    EXPECT_EQ(url->href(), c.href);
  }
  // In a host the replacement character is refused, not percent-encoded as it is in a path.
  EXPECT_FALSE(qf::url::parse("https://\xFF/").has_value());
  EXPECT_FALSE(qf::url::parse(std::string_view("https://a\0b/", 12)).has_value());
}

TEST(UrlApi, BaseTextThatFailsFailsTheCall) {
  EXPECT_FALSE(qf::url::parse("/path", "not a url").has_value());
  // The base path loses its last part, "c", and ".." then removes "b", which leaves /a/ for "x?y"
  // to join.
  const auto url = qf::url::parse("../x?y", "https://h/a/b/c");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "https://h/a/x?y");
}

TEST(UrlApi, DomainToAscii) {
  // An empty `ascii` means that the call must fail. Strict mode adds the refusal of a leading
  // hyphen, an underscore and an empty label; "bad%host" and the empty domain fail without it too.
  const struct {
    const char* domain;
    bool strict;
    std::optional<std::string> ascii;
  } cases[] = {
      {"Morvek.Example", false, "morvek.example"},
      {"b\xC3\xBC"
       "cher.example",
       false, "xn--bcher-kva.example"},
      {"-leading.example", false, "-leading.example"},
      {"-leading.example", true, std::nullopt},
      {"under_score.example", false, "under_score.example"},
      {"under_score.example", true, std::nullopt},
      {"a..b", false, "a..b"},
      {"a..b", true, std::nullopt},
      {"bad%host", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = qf::url::domain_to_ascii(c.domain, c.strict);
    if (c.ascii) {
      ASSERT_TRUE(result.has_value()) << c.domain << " strict " << c.strict;
      EXPECT_EQ(*result, *c.ascii);
    } else {
      EXPECT_FALSE(result.has_value()) << c.domain << " strict " << c.strict;
    }
  }
}

// A Url that was never parsed can still be queried: its parts read as empty text, and it has no
// host.
TEST(UrlApi, DefaultUrlIsEmpty) {
  const qf::url::Url url;
  EXPECT_EQ(url.href(), "");
  EXPECT_EQ(url.pathname(), "");
  EXPECT_EQ(url.search(), "");
  EXPECT_EQ(url.hash(), "");
  EXPECT_FALSE(url.has_host());
}

}  // namespace
