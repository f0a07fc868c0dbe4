// Every entry of toascii.json, read as the host of an https URL.

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "url/url.hpp"
#include "wpt_data.hpp"

namespace {

using nlohmann::json;

// ICU 72 carries the IDNA mapping table of Unicode 15.0. The table of Unicode 15.1 maps or
// ignores these code points, which 15.0 disallows (or, for U+1E9E, maps to "ss").
struct UnicodeVersionGap {
  // Compared with the whole "input" text of an entry, not searched for within it.
  const char* input;
  const char* code_point;
};
constexpr UnicodeVersionGap kUnicode151Entries[] = {
    {"look\u180Eout.net", "U+180E MONGOLIAN VOWEL SEPARATOR: disallowed in 15.0, ignored in 15.1"},
    {"look\u206Bout.net",
     "U+206B ACTIVATE SYMMETRIC SWAPPING: disallowed in 15.0, ignored in 15.1"},
    {"\u04C0.com", "U+04C0 CYRILLIC LETTER PALOCHKA: disallowed in 15.0, mapped to U+04CF in 15.1"},
    {"\U0002F868.com",
     "U+2F868 CJK COMPATIBILITY IDEOGRAPH-2F868: disallowed in 15.0, mapped to U+36FC in 15.1"},
    {"\u2183.com",
     "U+2183 ROMAN NUMERAL REVERSED ONE HUNDRED: disallowed in 15.0, mapped to U+2184 in 15.1"},
    {"\u1E9E.com",
     "U+1E9E LATIN CAPITAL LETTER SHARP S: mapped to \"ss\" in 15.0, to U+00DF in 15.1"},
    {"\u1E9E.foo.com",
     "U+1E9E LATIN CAPITAL LETTER SHARP S: mapped to \"ss\" in 15.0, to U+00DF in 15.1"},
};

// Returns a pointer into the constant table, or null when the input is not listed and the ordinary
// checks apply.
const UnicodeVersionGap* unicode_version_gap(const std::string& input) {
  for (const UnicodeVersionGap& gap : kUnicode151Entries) {
    if (input == gap.input) return &gap;
  }
  return nullptr;
}

TEST(UrlConformance, ToAscii) {
  const json data = qf::url::testing::load_wpt_data("toascii.json");
  ASSERT_TRUE(data.is_array()) << "toascii.json missing or unreadable in " << QF_WPT_DIR;
  int checked = 0;
  int expected_failures = 0;
  for (const json& entry : data) {
    if (!entry.is_object()) continue;  // comments
    ++checked;
    const std::string input = entry.at("input").get<std::string>();
    // The fixed path marks where the host ends; the pathname check below shows that no part of the
    // input spilled over into it.
    const auto parsed = qf::url::parse("https://" + input + "/x");
    const json& output = entry.at("output");
    // Looked up before the ordinary checks, which these entries would fail. The null test on the
    // output has to come before it is read as a string, since reading null as one throws.
    if (const UnicodeVersionGap* gap = unicode_version_gap(input)) {
      // Kept honest: once the installed ICU has the newer table, the entry must leave the list.
      const bool matches = parsed.has_value() && !output.is_null() &&
                           parsed->hostname() == output.get<std::string>();
      EXPECT_FALSE(matches) << "input <" << input << "> now passes; remove it from the list ("
                            << gap->code_point << ")";
      ++expected_failures;
      continue;
    }
    // A null output means that the host must be refused. The message reads href() only when the
    // expectation fails, which is when there is a parsed URL to read.
    if (output.is_null()) {
      EXPECT_FALSE(parsed.has_value()) << "input <" << input << "> parsed as " << parsed->href();
      continue;
    }
    // Records the failure and moves on, so the remaining entries still run and the checks below
    // never touch a missing result.
    if (!parsed) {
      ADD_FAILURE() << "input <" << input << "> failed: " << parsed.error().message;
      continue;
    }
    const std::string expected = output.get<std::string>();
    // host() would add a port, but none is given here, so it must equal hostname().
    EXPECT_EQ(parsed->host(), expected) << "input <" << input << ">";
    EXPECT_EQ(parsed->hostname(), expected) << "input <" << input << ">";
    EXPECT_EQ(parsed->pathname(), "/x") << "input <" << input << ">";
    EXPECT_EQ(parsed->href(), "https://" + expected + "/x") << "input <" << input << ">";
  }
  EXPECT_GT(checked, 50);
  // Each listed gap has to be met in the data. A row whose input no longer occurs there would
  // leave the count short of the table's 7.
  EXPECT_EQ(expected_failures, static_cast<int>(std::size(kUnicode151Entries)));
}

}  // namespace
