// The sign-out switch in-process when the service host cannot be reached, against gnome-keyring
// on a private session bus (private_bus.py, which also gives the throwaway HOME). The switches'
// other cases run the shipped binary in the end-to-end suite (test_switches.py).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "local_http_server.hpp"
#include "shared_signin/shared_record.hpp"
#include "shared_signin/signin_context.hpp"
#include "shared_signin/signin_dir.hpp"
#include "signin/switch_answer.hpp"

namespace qf::signin {
namespace {

const std::string kToken = "FAKE-REFRESH-TOKEN-0123456789";
const std::string kRecordText =
    R"({"v":1,"user_id":"u1","refresh_token":")" + kToken + R"(","updated_at":5})";

TEST(SignOutSwitch, SucceedsWhenTheServiceHostCannotBeReached) {
  const char* home = std::getenv("HOME");
  ASSERT_NE(home, nullptr);
  const morvek::signin::SigninContext context = morvek::signin::make_signin_context(
      std::filesystem::path(home) / "signin", morvek::signin::testing::closed_port_origin());
  ASSERT_TRUE(morvek::signin::store_shared_record_text(context, kRecordText));
  const auto before = morvek::signin::now_millis();

  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = answer_signin_switch(SigninSwitch::SignOut, context);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(out.find("FAKE-REFRESH"), std::string::npos);
  ASSERT_EQ(err.find("FAKE-REFRESH"), std::string::npos);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "shared sign-in: signed out (record removed)\n");
  const auto record = morvek::signin::read_shared_record(context);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->has_value());
  EXPECT_GE(morvek::signin::read_signed_out_at(context.dir), before);
}

}  // namespace
}  // namespace qf::signin
