// The download directory and files on real temporary directories. The suite runs as root, so
// "another user's directory" is one given to nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "main/update_files.hpp"
#include "os/os.hpp"

namespace qf::app {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the unique name over the X's in place, so the pattern has to be a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "qf-update-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    // Errors during removal are swallowed, so cleaning up cannot throw from the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::string& path() const { return path_; }
  // The path prepare_download_dir is expected to choose first under this directory. The name ends
  // in the effective user id, so for root it is "morvek-update-0".
  [[nodiscard]] std::string download_dir() const { return path_ + "/" + per_user_name(); }
  [[nodiscard]] static std::string per_user_name() {
    return "morvek-update-" + std::to_string(::geteuid());
  }

 private:
  std::string path_;
};

// lstat reports on a link itself and not on its target. The mask drops the file type and keeps the
// permission bits with setuid, setgid and sticky.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DownloadDir, CreatedPrivateWithMissingParents) {
  TempDir temp;
  // Neither "not" nor "yet" exists, so the call has to make both before the per-user directory.
  const std::string parent = temp.path() + "/not/yet";
  auto dir = prepare_download_dir(parent);
  ASSERT_TRUE(dir.has_value()) << dir.error();
  EXPECT_EQ(*dir, parent + "/" + TempDir::per_user_name());
  EXPECT_EQ(mode_of(*dir), 0700u);
  // An existing directory of ours is taken as it is.
  auto again = prepare_download_dir(parent);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(*again, *dir);
}

TEST(DownloadDir, OtherUsersDownloadsDoNotBlockOurs) {
  TempDir temp;
  // Both names lie close to ours but differ from it, as root's ends in "-0". They belong to
  // nobody, and the call must still return the usual per-user path and not a fallback.
  for (const std::string name : {"morvek-update", "morvek-update-65534"}) {
    const std::string theirs = temp.path() + "/" + name;
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  }
  auto dir = prepare_download_dir(temp.path());
  ASSERT_TRUE(dir.has_value()) << dir.error();
  EXPECT_EQ(*dir, temp.download_dir());
}

TEST(DownloadDir, FailsOnlyWhenNoFreshDirectoryCanBeMadeEither) {
  TempDir temp;
  std::ofstream(temp.path() + "/file") << "x";
  // A plain file stands where a parent directory is needed, so the per-user directory and the
  // fallback beside it are equally impossible. The error is the system's text for ENOTDIR.
  auto dir = prepare_download_dir(temp.path() + "/file/tmp");
  ASSERT_FALSE(dir.has_value());
  EXPECT_EQ(dir.error(), "Not a directory");
}

struct UnsafeCase {
  const char* what;
  // Gets the path of the per-user directory, where nothing exists yet, and puts something there
  // that must not be used for downloads.
  std::function<void(const std::string& dir)> make;
};

class UnsafeDownloadDir : public testing::TestWithParam<UnsafeCase> {};

// The per-user directory is left as it was; a fresh private one beside it serves the download,
// and each download gets its own.
TEST_P(UnsafeDownloadDir, IsPassedOverForAFreshPrivateDirectory) {
  const auto& c = GetParam();
  TempDir temp;
  const std::string taken = temp.download_dir();
  c.make(taken);
  // Taken with lstat so that, in the link cases, the link's own mode and owner are compared
  // afterwards; stat would fail on the dangling one.
  struct stat before {};
  ASSERT_EQ(::lstat(taken.c_str(), &before), 0);

  auto dir = prepare_download_dir(temp.path());
  ASSERT_TRUE(dir.has_value()) << dir.error();
  EXPECT_NE(*dir, taken);
  EXPECT_EQ(fs::path(*dir).parent_path(), fs::path(temp.path()));
  // The fallback keeps the per-user name as a prefix, for example "morvek-update-0-" and then a
  // part that differs between calls.
  EXPECT_TRUE(fs::path(*dir).filename().string().starts_with(TempDir::per_user_name() + "-"));
  struct stat info {};
  ASSERT_EQ(::lstat(dir->c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, ::geteuid());
  // Shows that the directory can take a file, and gives the check on the link's target below
  // something to look for.
  ASSERT_TRUE(create_empty_file(*dir + "/setup.exe").has_value());

  struct stat after {};
  ASSERT_EQ(::lstat(taken.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  // Only the first link case creates a "-target" directory; in the other cases this path cannot
  // exist, and the check passes by itself.
  EXPECT_FALSE(fs::exists(taken + "-target/setup.exe")) << "nothing went through the link";

  // The unfit entry is still in place, so a second call falls back again and must not hand out the
  // first fallback directory.
  auto next = prepare_download_dir(temp.path());
  ASSERT_TRUE(next.has_value()) << next.error();
  EXPECT_NE(*next, *dir);
}

// The mode is set by chmod because mkdir filters its mode through the umask: under 022, a request
// for 0770 would give 0750 and lose the group write bit that the case needs.
void make_dir(const std::string& dir, mode_t mode) {
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(dir.c_str(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsafeDownloadDir,
    testing::Values(
        UnsafeCase{"symbolic link to a private directory",
                   [](const std::string& dir) {
                     make_dir(dir + "-target", 0700);
                     ASSERT_EQ(::symlink((dir + "-target").c_str(), dir.c_str()), 0);
                   }},
        UnsafeCase{"dangling symbolic link",
                   [](const std::string& dir) {
                     ASSERT_EQ(::symlink("/nonexistent/elsewhere", dir.c_str()), 0);
                   }},
        UnsafeCase{"writable by others", [](const std::string& dir) { make_dir(dir, 0703); }},
        UnsafeCase{"writable by the group", [](const std::string& dir) { make_dir(dir, 0770); }},
        UnsafeCase{"owned by another user",
                   [](const std::string& dir) {
                     make_dir(dir, 0700);
                     ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
                   }},
        UnsafeCase{"a plain file", [](const std::string& dir) { std::ofstream(dir) << "x"; }}));

TEST(DownloadFile, CreateEmptiesAndAppendAdds) {
  TempDir temp;
  const std::string path = temp.path() + "/setup.exe";
  ASSERT_TRUE(create_empty_file(path).has_value());
  EXPECT_EQ(mode_of(path), 0600u);
  const unsigned char bytes[] = {'a', 'b', 'c'};
  ASSERT_TRUE(append_to_file(path, bytes).has_value());
  // Appends the first two bytes only, and the next call appends none, so "abc" grows to "abcab", 5
  // bytes. Creating the file again cuts it back to 0.
  ASSERT_TRUE(append_to_file(path, {bytes, 2}).has_value());
  ASSERT_TRUE(append_to_file(path, {}).has_value());
  EXPECT_EQ(read_all(path), "abcab");
  EXPECT_EQ(file_length(path), 5u);
  ASSERT_TRUE(create_empty_file(path).has_value());
  EXPECT_EQ(file_length(path), 0u);
}

TEST(DownloadFile, AppendNeverCreates) {
  TempDir temp;
  const std::string path = temp.path() + "/gone.deb";
  const unsigned char byte[] = {'x'};
  // The file has to be made by create_empty_file first. Appending to a missing path reports ENOENT
  // and leaves nothing behind, and the length of a missing file is an error, not 0.
  auto appended = append_to_file(path, byte);
  ASSERT_FALSE(appended.has_value());
  EXPECT_EQ(appended.error(), "No such file or directory");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(file_length(path).has_value());
}

TEST(DownloadFile, LinksAreNotFollowed) {
  TempDir temp;
  const std::string target = temp.path() + "/target";
  std::ofstream(target) << "keep";
  const std::string link = temp.path() + "/setup.appimage";
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const unsigned char byte[] = {'x'};

  auto created = create_empty_file(link);
  ASSERT_FALSE(created.has_value());
  // The system's text for ELOOP. Had the link been followed, creating would have emptied the
  // target, which the last check would show by the loss of "keep".
  EXPECT_EQ(created.error(), "Too many levels of symbolic links");
  EXPECT_FALSE(append_to_file(link, byte).has_value());
  EXPECT_FALSE(file_length(link).has_value());
  EXPECT_FALSE(make_owner_executable(link).has_value());
  EXPECT_EQ(read_all(target), "keep");
}

TEST(DownloadFile, MadeExecutableForItsOwnerOnly) {
  TempDir temp;
  const std::string path = temp.path() + "/Quorafen.AppImage";
  ASSERT_TRUE(create_empty_file(path).has_value());
  ASSERT_TRUE(make_owner_executable(path).has_value());
  // The file starts as 0600, and only the owner's execute bit is added; group and others still get
  // nothing.
  EXPECT_EQ(mode_of(path), 0700u);
}

}  // namespace
}  // namespace qf::app
