/*
 * Checks the small shared pieces of sign-in: the environment switch that turns sharing off, the
 * result words errors carry, and the log line format. The switch is read at each call, so tests
 * can change the variable between calls.
 */
#include "shared_signin/switch_words.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scoped_env.hpp"

namespace morvek::signin {
namespace {

using testing::ScopedEnv;

TEST(SharedSigninEnabled, OnlyZeroBetweenWhiteSpaceSwitchesItOff) {
  struct Case {
    std::optional<std::string> value;
    bool enabled;
  };
  const Case cases[] = {
      {"0", false},         {" 0 ", false}, {"\t0\n", false}, {"\u20030\u3000", false},
      {std::nullopt, true}, {"", true},     {"00", true},     {"off", true},
      {"false", true},      {"no", true},   {"1", true},      {"0\xFF", true},
  };
  for (const auto& [value, enabled] : cases) {
    ScopedEnv env;
    env.set("MORVEK_SHARED_SIGNIN", value);
    EXPECT_EQ(shared_signin_enabled(), enabled) << value.value_or("(unset)");
  }
}

TEST(SharedSigninEnabled, SeesAChangeAtTheNextCall) {
  ScopedEnv env;
  env.set("MORVEK_SHARED_SIGNIN", "0");
  EXPECT_FALSE(shared_signin_enabled());
  env.set("MORVEK_SHARED_SIGNIN", "1");
  EXPECT_TRUE(shared_signin_enabled());
}

TEST(SigninError, CarriesItsResultWord) {
  EXPECT_EQ(SigninError::busy().word(), "busy");
  EXPECT_EQ(SigninError::refused().word(), "refused");
  EXPECT_EQ(SigninError::no_vault().word(), "no-vault");
  EXPECT_EQ(SigninError::no_vault().kind(), SigninErrorKind::NoVault);
  // An error made with other() keeps the word it is given, while its kind is just Other; callers
  // tell such errors apart by word.
  EXPECT_EQ(SigninError::other(words::kBadReply).word(), "bad-reply");
  EXPECT_EQ(SigninError::other(words::kBadReply).kind(), SigninErrorKind::Other);
}

TEST(SigninLog, WritesOnePrefixedLineToStandardError) {
  ::testing::internal::CaptureStderr();
  // The message has no line break of its own; signin_log adds it.
  signin_log("startup: no-record");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[morvek-signin] startup: no-record\n");
}

}  // namespace
}  // namespace morvek::signin
