/*
 * Checks how a new record is made from a user id and a token: which values are accepted, and that
 * version and time are filled in. The byte rule for tokens and the names of the stored credential
 * are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_dir.hpp"

namespace morvek::signin {
namespace {

TEST(SharedRecordNew, AppliesTheUserIdAndTokenRules) {
  const std::string token16(16, 'a');
  struct Case {
    std::string user_id;
    std::string token;
    bool accepted;
  };
  // Each limit is tried from both sides: user ids of 64 and 65 bytes, tokens of 16 and 15, then
  // 4096 and 4097. The cases with a trailing blank or percent sign have 16 bytes, so they fail for
  // that byte and not for length.
  const Case cases[] = {
      {std::string(64, 'u'), token16, true},
      {"A_z-09", std::string(4096, 'T'), true},
      {"u1", "AZaz09+-./=_~xyz", true},
      {std::string(65, 'u'), token16, false},
      {"", token16, false},
      {"u.1", token16, false},
      {"u\u00E9", token16, false},
      {"u1", std::string(15, 'a'), false},
      {"u1", std::string(4097, 'a'), false},
      {"u1", std::string(15, 'a') + " ", false},
      {"u1", std::string(15, 'a') + "%", false},
      {" u1", token16, false},  // nothing is trimmed
  };
  for (const auto& [user_id, token, accepted] : cases) {
    EXPECT_EQ(shared_record_new(user_id, token).has_value(), accepted)
        << "user id of " << user_id.size() << " bytes, token of " << token.size() << " bytes";
  }
}

TEST(SharedRecordNew, StampsVersionAndTime) {
  // Clock readings on either side of the call bracket the stamp without a fixed tolerance.
  const auto before = now_millis();
  const auto record = shared_record_new("u1", std::string(16, 'a'));
  const auto after = now_millis();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->v, 1);
  EXPECT_GE(record->updated_at, before);
  EXPECT_LE(record->updated_at, after);
}

TEST(TokenCharset, AcceptsOnlyTheTokenBytes) {
  // Empty text passes because this check looks at bytes alone; the minimum length belongs to
  // shared_record_new.
  EXPECT_TRUE(token_charset_ok(""));
  EXPECT_TRUE(token_charset_ok("AZaz09+-./=_~"));
  for (const char* bad : {" ", "%", "\"", "\\", ",", "\xC3\xA9", "\n"}) {
    EXPECT_FALSE(token_charset_ok(bad)) << bad;
  }
}

TEST(SharedCredentialIds, AreTheFamilysNames) {
  const auto ids = shared_credential_ids();
  // These strings locate the stored entry; under other names, existing records would no longer be
  // found.
  EXPECT_EQ(ids.service, "example.morvek.desktop.signin");
  EXPECT_EQ(ids.account, "shared");
}

}  // namespace
}  // namespace morvek::signin
