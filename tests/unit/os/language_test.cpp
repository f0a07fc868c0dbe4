/*
 * Tests how a locale name becomes a language identifier, and how the locale variables are searched
 * for the first name that maps.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "os/os.hpp"

namespace {

struct LocaleCase {
  const char* locale;
  std::uint16_t id;
};

TEST(LanguageIdForLocale, MapsTheLanguageCodeOfALocaleName) {
  // Only the language code counts, whatever its case: territory, codeset and modifier are dropped.
  // Names without a known language, such as "C" or "xx_YY", give 0.
  const LocaleCase cases[] = {
      {"fa_IR.UTF-8", 0x29}, {"fa", 0x29}, {"FA_ir", 0x29},       {"prs_AF", 0x8C}, {"prs", 0x8C},
      {"en_US.UTF-8", 0x09}, {"en", 0x09}, {"ar_EG@latin", 0x01}, {"de_DE", 0x07},  {"C", 0},
      {"POSIX", 0},          {"", 0},      {"xx_YY", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(qf::os::language_id_for_locale(c.locale), c.id) << c.locale;
}

TEST(UiLanguageId, TakesTheFirstLocaleThatMaps) {
  struct Case {
    const char* language;
    std::uint16_t primary;
  };
  // In "xx:ar" the first entry maps to nothing, so the second decides.
  const Case cases[] = {
      {"fa_IR", 0x29}, {"fa", 0x29}, {"en_US", 0x09}, {"prs", 0x8C}, {"C", 0}, {"xx:ar", 0x01},
  };
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
  for (const auto& c : cases) {
    ::setenv("LANGUAGE", c.language, 1);
    // The mask keeps the ten bits of the primary language.
    EXPECT_EQ(qf::os::ui_language_id() & 0x3FF, c.primary) << c.language;
  }
  ::unsetenv("LANGUAGE");
}

}  // namespace
