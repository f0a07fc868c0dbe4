/*
 * Tests the choice between the Persian and the Latin product title, first from a language
 * identifier, then from the locale variables of the environment.
 */
#include "main/product_title.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ProductTitle, IsPersianOnlyForThePersianPrimaryLanguage) {
  struct Case {
    std::uint16_t id;
    const char* title;
  };
  // The low ten bits hold the primary language: 0x0429 & 0x3FF is 0x29, Persian, while 0x048C
  // gives 0x8C, which keeps the Latin title.
  const Case cases[] = {{0x0429, "کورافن"}, {0x29, "کورافن"},     {0x0409, "Quorafen"},
                        {0x8C, "Quorafen"}, {0x048C, "Quorafen"}, {0, "Quorafen"}};
  for (const auto& c : cases) EXPECT_EQ(qf::app::product_title_for(c.id), c.title) << c.id;
}

TEST(ProductTitle, FollowsTheLocaleEnvironment) {
  struct Case {
    const char* language;
    const char* title;
  };
  const Case cases[] = {{"fa_IR", "کورافن"},
                        {"fa", "کورافن"},
                        {"en_US", "Quorafen"},
                        {"prs", "Quorafen"},
                        {"C", "Quorafen"}};
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
  for (const auto& c : cases) {
    ::setenv("LANGUAGE", c.language, 1);
    EXPECT_EQ(qf::app::product_title(), c.title) << c.language;
  }
  ::unsetenv("LANGUAGE");
}

}  // namespace
