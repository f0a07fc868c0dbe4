#include "context/origin_pattern.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qf::context {
namespace {

struct MatchCase {
  std::string pattern;
  std::string url;
  bool matches;
};

TEST(OriginPattern, HostPortAndScheme) {
  const std::vector<MatchCase> cases = {
      {"https://app.morvek.example", "https://app.morvek.example", true},
      {"https://app.morvek.example", "https://app.morvek.example/x/y?q=1#f", true},
      {"https://app.morvek.example", "https://APP.Morvek.EXAMPLE/", true},
      {"https://app.morvek.example", "https://user:secret@app.morvek.example/", true},
      {"https://app.morvek.example", "https://app.morvek.example:443/", true},
      {"https://app.morvek.example", "https://app.morvek.example:8443/", false},
      {"https://app.morvek.example", "http://app.morvek.example/", false},
      {"https://app.morvek.example", "wss://app.morvek.example/", false},
      {"https://app.morvek.example", "https://app.morvek.example./", false},
      {"https://app.morvek.example", "https://app.morvek.example.evil.org/", false},
      {"https://app.morvek.example", "https://evilapp.morvek.example/", false},
      {"https://app.morvek.example", "https://x.app.morvek.example/", false},
      {"https://app.morvek.example", "not a url", false},
      {"https://*.morvek.example", "https://a.morvek.example/", true},
      {"https://*.morvek.example", "https://a.b.morvek.example/path", true},
      {"https://*.morvek.example", "https://app.morvek.example/", true},
      {"https://*.morvek.example",
       "https://b\xC3\xBC"
       "cher.morvek.example/",
       true},
      {"https://*.morvek.example", "https://morvek.example/", false},
      {"https://*.morvek.example", "https://xmorvek.example/", false},
      {"https://*.morvek.example", "https://a.morvek.example:8443/", false},
      {"https://*.morvek.example", "https://a.morvek.example.evil.org/", false},
      {"https://*.morvek.example", "http://a.morvek.example/", false},
      {"https://b\xC3\xBC"
       "cher.example",
       "https://xn--bcher-kva.example/", true},
      {"https://Host.Example", "https://host.example/", true},
      {"https://host.example:8443", "https://host.example:8443/", true},
      {"https://host.example:8443", "https://host.example/", false},
      {"https://host.example:443", "https://host.example/", true},
      {"https://host.example/", "https://host.example/?q", true},
      {"https://host.example/", "https://host.example/deeper", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " vs " + c.url);
    const auto pattern = OriginPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.has_value()) << pattern.error();
    EXPECT_EQ(pattern->matches(c.url), c.matches);
  }
}

TEST(OriginPattern, RefusesOtherPatternSyntax) {
  const std::vector<std::string> texts = {
      "app.morvek.example",
      "https:app.morvek.example",
      "https://",
      "https://*",
      "https://*.",
      "https://a.*.example",
      "https://*example",
      "https://(sub.)?example.com",
      "https://{sub.}?example.com",
      "https://:name.example",
      "https://host.example?x",
      "https://host.example#x",
      "https://user@host.example",
      "https://host.example:port",
      "https://host.example:",
      "https://host.example/*",
      "https://host.example/:id",
      "http{s}?://host.example",
      "https://ho st.example",
      "https://[::1",
      "1https://host.example",
  };
  for (const auto& text : texts) {
    EXPECT_FALSE(OriginPattern::compile(text).has_value()) << text;
  }
}

// Lone UTF-16 surrogate escapes (a few entries test them) are no JSON for a UTF-8 reader.
std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "\\u") == 0 && i + 6 <= text.size()) {
      const auto code = std::stoul(text.substr(i + 2, 4), nullptr, 16);
      const bool high = code >= 0xD800 && code <= 0xDBFF;
      const bool low = code >= 0xDC00 && code <= 0xDFFF;
      if (high && text.compare(i + 6, 2, "\\u") == 0) {
        const auto next = std::stoul(text.substr(i + 8, 4), nullptr, 16);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          out.append(text, i, 12);
          i += 12;
          continue;
        }
      }
      out += (high || low) ? std::string("\\uFFFD") : text.substr(i, 6);
      i += 6;
      continue;
    }
    if (text[i] == '\\' && i + 1 < text.size()) {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// The entries whose pattern is one string of the form "<scheme>://[*.]<host>[:<port>][<path>]"
// with literal parts only, tested on URL strings.
TEST(OriginPattern, UrlPatternConformance) {
  std::ifstream file(std::string(QF_WPT_DIR) + "/urlpatterntestdata.json");
  ASSERT_TRUE(file) << "no urlpatterntestdata.json under " << QF_WPT_DIR;
  std::stringstream text;
  text << file.rdbuf();
  const auto data = nlohmann::json::parse(replace_lone_surrogates(text.str()), nullptr, false);
  ASSERT_FALSE(data.is_discarded());

  static const std::regex form(
      R"(^[a-z][a-z0-9+.-]*://(\*\.)?[^/?#@*(){}\[\]\\:+ ]+(:[0-9]+)?(/[^?#*(){}\[\]\\:+]*)?$)");
  std::size_t tested = 0;
  for (const auto& entry : data) {
    const auto& pattern = entry.value("pattern", nlohmann::json::array());
    if (pattern.size() != 1 || !pattern[0].is_string()) continue;
    const std::string text_pattern = pattern[0].get<std::string>();
    if (!std::regex_match(text_pattern, form)) continue;
    const bool error = entry.contains("expected_obj") && entry["expected_obj"] == "error";
    const auto compiled = OriginPattern::compile(text_pattern);
    SCOPED_TRACE(entry.dump());
    if (error) {
      EXPECT_FALSE(compiled.has_value());
      ++tested;
      continue;
    }
    const auto& inputs = entry.value("inputs", nlohmann::json::array());
    if (inputs.size() != 1 || !inputs[0].is_string()) continue;
    ASSERT_TRUE(compiled.has_value()) << compiled.error();
    EXPECT_EQ(compiled->matches(inputs[0].get<std::string>()), !entry["expected_match"].is_null());
    ++tested;
  }
  EXPECT_GE(tested, 3U);
  RecordProperty("entries", std::to_string(tested));
}

}  // namespace
}  // namespace qf::context
