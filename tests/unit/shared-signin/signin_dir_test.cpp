/*
 * Checks where the sign-in directory lies, how it is created, and how the sign-out marker inside
 * it is read. The environment picks the path, with a hash of the home directory in the fallback
 * names. Creation and reading apply the same ownership view: a directory of ours is used, whereas
 * a link or another user's directory is refused, and its marker then reads as 0. The directory
 * cases run on real scratch directories, since modes and owners decide the outcome.
 */
#include "shared_signin/signin_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "os/os.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace morvek::signin {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(SigninDirHash, IsTheLowHalfOf64BitFnv1a) {
  EXPECT_EQ(signin_dir_hash(""), 0x84222325U);
  // The leading zero matters: the directory name carries all eight hex digits, as in
  // "morvek-signin-09ba673d" below.
  EXPECT_EQ(signin_dir_hash("/home/user"), 0x09ba673dU);
}

TEST(SharedSigninDir, FollowsTheEnvironment) {
  struct Case {
    std::optional<std::string> signin_dir;
    std::optional<std::string> runtime_dir;
    std::optional<std::string> home;
    std::string expected;
  };
  // An explicit directory wins and is taken as given, even a relative one. An empty variable
  // counts as unset, so the search goes on to the runtime directory and then the temporary one. A
  // home that is not valid UTF-8 gets the same suffix as a missing home.
  const Case cases[] = {
      {"/x/explicit", "/run/user/1", "/home/user", "/x/explicit"},
      {"relative/dir", std::nullopt, std::nullopt, "relative/dir"},
      {"", "/run/user/1", "/home/user", "/run/user/1/morvek-signin-09ba673d"},
      {std::nullopt, "/run/user/1", std::nullopt, "/run/user/1/morvek-signin-84222325"},
      {std::nullopt, "", "/home/user", "{temp}/morvek-signin-09ba673d"},
      {std::nullopt, std::nullopt, "", "{temp}/morvek-signin-84222325"},
      {std::nullopt, std::nullopt, "/home/\xFF", "{temp}/morvek-signin-84222325"},
  };
  for (const auto& [signin_dir, runtime_dir, home, expected] : cases) {
    // Each case sets all four variables, so neither the caller's environment nor the previous case
    // decides the path.
    ScopedEnv env;
    env.set("TMPDIR", "/tmp/t");
    env.set("MORVEK_SIGNIN_DIR", signin_dir);
    env.set("XDG_RUNTIME_DIR", runtime_dir);
    env.set("HOME", home);
    // The platform's temporary directory: TMPDIR as the process first saw it.
    std::string path = expected;
    // Six is the length of "{temp}". The directory is asked for at run time, because the TMPDIR
    // set above need not be the one in effect.
    if (path.starts_with("{temp}")) path.replace(0, 6, qf::os::temp_dir());
    EXPECT_EQ(shared_signin_dir().string(), path);
  }
}

TEST(ParseSignedOutAt, ReadsOneSigned64BitDecimal) {
  struct Case {
    std::string text;
    std::int64_t value;
  };
  // Whatever is not one whole number in range reads as 0, the same as a missing marker. So
  // 9223372036854775808, one past the maximum, gives 0 and is not clamped. Trimming covers Unicode
  // white space, here a no-break space and an em space. The literal after \xFF is split because
  // the hex escape would otherwise swallow the 1.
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
  // The target holds a valid 42, so a result of 0 can come from the link alone and not from
  // unreadable text.
  std::filesystem::create_symlink(dir.path() / "elsewhere", dir.path() / "signed-out-at");
  EXPECT_EQ(read_signed_out_at(dir.path()), 0);
}

// Uses lstat, so for a link the link's own mode is returned and not its target's. The mask keeps
// the set-id and sticky bits along with the permissions.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(CreateSigninDir, MakesAPrivateDirectoryWithItsParents) {
  const TempDir temp;
  const auto dir = temp.path() / "parent" / "morvek-signin-test";
  ASSERT_TRUE(create_signin_dir(dir));
  EXPECT_EQ(mode_of(dir), 0700U);
  EXPECT_TRUE(create_signin_dir(dir)) << "an existing private directory is fine";
}

// What another shell of the family, or someone else, may have left at the directory's name.
struct ExistingDir {
  // Shown in the trace of a failing case.
  const char* what;
  std::function<void(const std::filesystem::path& dir)> make;
  // Whether create_signin_dir accepts the directory; `after` is compared just for accepted ones.
  bool used;
  mode_t after = 0700;  // a used directory's mode afterwards
  // True when `make` needs chown to another user, which takes root; the loop skips such a case
  // otherwise.
  bool gives_away = false;
};

void make_dir(const std::filesystem::path& dir, mode_t mode) {
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // The umask can strip bits from the mode given to mkdir; chmod sets exactly the one wanted.
  ASSERT_EQ(::chmod(dir.c_str(), mode), 0);
}

TEST(CreateSigninDir, UsesOursTightenedAndRefusesLinksAndOtherUsersWithOneLine) {
  // Write permission for group or others is what gets tightened: 0775 and 0777 become 0700, while
  // 0755 stays as it is.
  const ExistingDir cases[] = {
      {"ours, made under umask 002", [](const auto& dir) { make_dir(dir, 0775); }, true},
      {"ours, writable by all", [](const auto& dir) { make_dir(dir, 0777); }, true},
      {"ours, readable by all", [](const auto& dir) { make_dir(dir, 0755); }, true, 0755},
      {"a symbolic link to a directory of ours",
       [](const auto& dir) {
         make_dir(dir.string() + "-target", 0700);
         std::filesystem::create_directory_symlink(dir.string() + "-target", dir);
       },
       false},
      {"another user's",
       [](const auto& dir) {
         make_dir(dir, 0700);
         ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
       },
       false, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.gives_away && ::geteuid() != 0) continue;  // only root can give a directory away
    const TempDir temp;
    // The line break in the name tests the log: the error keeps the raw name, but the log must
    // print '?' there to stay on one line.
    const auto dir = temp.path() / "morvek-signin-test\nline";
    c.make(dir);
    // Planted before the call, so a refused directory holds a believable 99 that the read must
    // ignore. For the link it lands in the target.
    std::ofstream(dir / "signed-out-at") << "99\n";
    const mode_t before = mode_of(dir);

    ::testing::internal::CaptureStderr();
    // Creating and reading run under one capture, so the exact comparison below allows a single
    // refusal line for the two calls together.
    const auto made = create_signin_dir(dir);
    const std::int64_t marker = read_signed_out_at(dir);
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (c.used) {
      EXPECT_TRUE(made) << made.error();
      EXPECT_EQ(mode_of(dir), c.after);
      EXPECT_EQ(marker, 99);
      EXPECT_EQ(log, "");
    } else {
      ASSERT_FALSE(made);
      EXPECT_NE(made.error().find(dir.string()), std::string::npos) << made.error();
      EXPECT_EQ(mode_of(dir), before) << "a refused directory is left as it was";
      EXPECT_EQ(marker, 0) << "a refused directory's marker is not believed";
      // The error is the directory, two separating characters and the reason. The substr call
      // skips the first two parts, leaving the reason to go between the parentheses.
      EXPECT_EQ(log, "[morvek-signin] sign-in directory refused: " + temp.path().string() +
                         "/morvek-signin-test?line (" +
                         made.error().substr(dir.string().size() + 2) + ")\n");
    }
  }
}

TEST(ReadSignedOutAt, CreatesNothingAndReadsInOurLooseDirectory) {
  const TempDir temp;
  EXPECT_EQ(read_signed_out_at(temp.path() / "absent"), 0);
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "absent"));
  // Another shell made it under umask 002: a sign-out there still reaches this shell.
  const auto loose = temp.path() / "loose";
  make_dir(loose, 0775);
  std::ofstream(loose / "signed-out-at") << "1735600000123\n";
  // No create_signin_dir call comes first, so the read by itself must accept mode 0775.
  EXPECT_EQ(read_signed_out_at(loose), 1735600000123);
}

}  // namespace
}  // namespace morvek::signin
