/*
 * Follows the installer's language from the registry to a boot language code. The key gives a list
 * of candidate names, the reg tool is asked for one after the other, and the last token of its
 * answer is read as a number and mapped to a code. FakeTools takes the place of reg and records
 * each run, so the tests can see how far the search went.
 */
#include "main/installer_language.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fake_tools.hpp"

namespace {

using qf::app::InstallerKey;

// Builds an answer laid out like that of reg: the key, then name, type and data on one line, with
// CRLF ends and a blank line after it. The data has to stay the last token, since that is the one
// the parser takes.
std::string reg_answer(const std::string& data) {
  return "\r\nHKEY_CURRENT_USER\\Software\\morvek\\Morvek-quorafen\r\n"
         "    Installer Language    REG_SZ    " +
         data + "\r\n\r\n";
}

TEST(InstallerKeyCandidates, ArePublisherThenTheIdentifiersSecondSegment) {
  struct Case {
    InstallerKey key;
    std::vector<std::string> candidates;
  };
  // The identifier is split at its dots. In "a..b" the second segment is empty but still a
  // candidate, while "nodots" has no second segment and yields an empty list. A publisher goes in
  // front of the segment and does not replace it.
  const Case cases[] = {
      {{std::nullopt, "example.morvek.desktop.quorafen", "P"}, {"morvek"}},
      {{"Maker", "example.morvek.desktop.quorafen", "P"}, {"Maker", "morvek"}},
      {{std::nullopt, "a..b", "P"}, {""}},
      {{std::nullopt, "a.b", "P"}, {"b"}},
      {{std::nullopt, "nodots", "P"}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::app::installer_key_candidates(c.key), c.candidates) << c.key.identifier;
  }
  EXPECT_EQ(qf::app::installer_key_text("morvek", "Morvek-quorafen"),
            "HKCU\\Software\\morvek\\Morvek-quorafen");
}

TEST(LanguageNumber, IsAnUnsignedDecimalWithAnOptionalPlus) {
  struct Case {
    const char* token;
    std::optional<std::uint32_t> number;
  };
  // 4294967295 is the largest 32-bit value; one more gives nullopt and does not wrap round to 0.
  const Case cases[] = {
      {"1065", 1065},
      {"+1065", 1065},
      {"0", 0},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"-1", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++1", std::nullopt},
      {"abc", std::nullopt},
      {"10a", std::nullopt},
      {"", std::nullopt},
      {"\xd9\xa1", std::nullopt},  // Arabic-Indic digit one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::app::parse_language_number(c.token), c.number) << c.token;
  }
}

TEST(BootLanguageFromOutput, TakesTheLastTokenOfTheToolsAnswer) {
  struct Case {
    std::string output;
    std::optional<std::string> language;  // nullopt: try the next candidate
  };
  // An empty string and nullopt are different results. 1031 is a proper number without a mapped
  // language, so it gives "" and ends the search; -1 and abc are no numbers, so the next candidate
  // gets its turn.
  const Case cases[] = {
      {reg_answer("1065"), "fa"},
      {reg_answer("+1065"), "fa"},
      {reg_answer("1033"), "en"},
      {reg_answer("1025"), "ar"},
      {reg_answer("1031"), ""},
      {reg_answer("-1"), std::nullopt},
      {reg_answer("abc"), std::nullopt},
      {"1065\n\n\n   \n", "fa"},
      {"x 1065\xe2\x80\x83", "fa"},  // em space is white space too
      {"", std::nullopt},
      {" \r\n\t", std::nullopt},
      {"1065\xff", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qf::app::boot_language_from_output(c.output), c.language) << c.output;
  }
}

TEST(ReadInstallerLanguage, QueriesTheRegistryToolPerCandidate) {
  const InstallerKey key{"Maker", "example.morvek.desktop.quorafen", "Morvek-quorafen"};
  {
    qf::test::FakeTools tools;
    tools.add("reg", 0, reg_answer("1065"));
    EXPECT_EQ(qf::app::read_installer_language(key), "fa");
    // The single run shows that the search ended at Maker. The value name with its space arrives
    // as one argument.
    EXPECT_EQ(tools.runs(),
              std::vector<std::string>{"reg [query] [HKCU\\Software\\Maker\\Morvek-quorafen] [/v] "
                                       "[Installer Language]"});
  }
  {
    // An empty answer moves on to the next candidate; the exit code is not looked at.
    qf::test::FakeTools tools;
    tools.add("reg", 1, "");
    EXPECT_EQ(qf::app::read_installer_language(key), "");
    EXPECT_EQ(tools.runs().size(), 2u);
  }
  {
    // An unmapped number stops the search.
    qf::test::FakeTools tools;
    tools.add("reg", 0, reg_answer("1031"));
    EXPECT_EQ(qf::app::read_installer_language(key), "");
    EXPECT_EQ(tools.runs().size(), 1u);
  }
  {
    qf::test::FakeTools tools;  // no reg at all
    // A tool that cannot be run ends in the same empty string as an unmapped number, so a caller
    // cannot tell the two apart.
    EXPECT_EQ(qf::app::read_installer_language(key), "");
  }
}

}  // namespace
