#include "shared_signin/signin_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace morvek::signin {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(SigninDirHash, IsTheLowHalfOf64BitFnv1a) {
  EXPECT_EQ(signin_dir_hash(""), 0x84222325U);
  EXPECT_EQ(signin_dir_hash("/home/user"), 0x09ba673dU);
}

TEST(SharedSigninDir, FollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> signin_dir;
    std::optional<std::string> runtime_dir;
    std::optional<std::string> home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/explicit", "/run/user/1", "/home/user", "/x/explicit"},
      {"relative/dir", std::nullopt, std::nullopt, "relative/dir"},
      {"", "/run/user/1", "/home/user", "/run/user/1/morvek-signin-09ba673d"},
      {std::nullopt, "/run/user/1", std::nullopt, "/run/user/1/morvek-signin-84222325"},
      {std::nullopt, "", "/home/user", "/tmp/t/morvek-signin-09ba673d"},
      {std::nullopt, std::nullopt, "", "/tmp/t/morvek-signin-84222325"},
      {std::nullopt, std::nullopt, "/home/\xFF", "/tmp/t/morvek-signin-84222325"},
  };
  for (const auto& [signin_dir, runtime_dir, home, expected] : cases) {
    ScopedEnv env;
    env.set("TMPDIR", "/tmp/t");
    env.set("MORVEK_SIGNIN_DIR", signin_dir);
    env.set("XDG_RUNTIME_DIR", runtime_dir);
    env.set("HOME", home);
    EXPECT_EQ(shared_signin_dir().string(), expected);
  }
}

TEST(ParseSignedOutAt, ReadsOneSigned64BitDecimal) {
  struct Case {
    std::string text;
    std::int64_t value;
  };
  const Case cases[] = {
      {"  1735600000000  \n", 1735600000000},
      {"1735600000000\n", 1735600000000},
      {"-5", -5},
      {"+7", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"\u00A012\u2003", 12},
      {"12a", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"", 0},
      {" \n", 0},
      {"1 2", 0},
      {"9223372036854775808", 0},
      {"0x10", 0},
      {"1.5", 0},
      {"\xFF"
       "1",
       0},
  };
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(parse_signed_out_at(text), value) << text;
  }
}

TEST(ReadSignedOutAt, MissingFileReadsZero) {
  const TempDir dir;
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
  EXPECT_EQ(read_signed_out_at(dir.path() / "absent"), 0);
  std::ofstream(dir.path() / "signed-out-at") << " 1735600000123 \n";
  EXPECT_EQ(read_signed_out_at(dir.path()), 1735600000123);
}

TEST(ReadSignedOutAt, DoesNotFollowASymbolicLink) {
  const TempDir dir;
  std::ofstream(dir.path() / "elsewhere") << "42\n";
  std::filesystem::create_symlink(dir.path() / "elsewhere", dir.path() / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
}

TEST(CreateSigninDir, MakesAPrivateDirectoryUnderASharedTemporaryDirectory) {
  const TempDir temp;
  ScopedEnv env;
  env.set("TMPDIR", temp.path().string());
  const auto dir = temp.path() / "morvek-signin-test";
  ASSERT_TRUE(create_signin_dir(dir));
  struct stat info {};
  ASSERT_EQ(::lstat(dir.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U);
  EXPECT_TRUE(create_signin_dir(dir)) << "an existing private directory is fine";
}

TEST(CreateSigninDir, RefusesUnsafeDirectoriesUnderASharedTemporaryDirectory) {
  const TempDir temp;
  ScopedEnv env;
  env.set("TMPDIR", temp.path().string());
  const auto target = temp.path() / "target";
  std::filesystem::create_directory(target);
  ::chmod(target.c_str(), 0700);
  const auto link = temp.path() / "link";
  std::filesystem::create_directory_symlink(target, link);
  const auto open = temp.path() / "open";
  std::filesystem::create_directory(open);
  ::chmod(open.c_str(), 0777);
  const auto group = temp.path() / "group";
  std::filesystem::create_directory(group);
  ::chmod(group.c_str(), 0770);

  for (const auto& dir : {link, open, group}) {
    const auto made = create_signin_dir(dir);
    ASSERT_FALSE(made) << dir;
    EXPECT_NE(made.error().find(dir.string()), std::string::npos) << made.error();
  }
  std::ofstream(open / "signed-out-at") << "99\n";
  EXPECT_EQ(read_signed_out_at(open), 0) << "an unsafe directory's marker is not believed";
}

}  // namespace
}  // namespace morvek::signin
