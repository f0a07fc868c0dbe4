// File descriptors, whole writes and the private-directory check, on real directories. Run as
// root (as CI is), "another user's directory" is one given to nobody.
#include "os/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "os/os.hpp"

namespace {

namespace fs = std::filesystem;
using qf::os::LoosePermissions;

// The usual id of the user nobody. It only has to differ from the id the tests run under.
constexpr uid_t kNobody = 65534;

// A scratch directory of the test's own, removed with everything in it afterwards.
class Scratch : public ::testing::Test {
 protected:
  // Uses one of the functions under test. If it fails, the fatal assertion keeps the test body
  // from running; with an empty root, path("x") would otherwise mean "/x".
  void SetUp() override {
    auto made = qf::os::make_private_temp_dir(fs::temp_directory_path(), "qf-os-files-");
    ASSERT_TRUE(made.has_value());
    root_ = *made;
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed clean-up cannot end the test
    // program.
    fs::remove_all(root_, ignored);
  }
  [[nodiscard]] const std::string& root() const { return root_; }
  [[nodiscard]] std::string path(const std::string& name) const { return root_ + "/" + name; }

 private:
  std::string root_;
};

// Reads the mode without following a link at the end of the path. The mask 07777 drops the file
// type but keeps the sticky bit, which one of the cases sets.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Asks for the descriptor's flags, which fails once it is closed. Nothing may open a descriptor
// between the close and this check, since the system hands out the lowest free number again.
bool is_open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhateverPathItTakes) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    // From here on the two objects own the descriptors, and the test must not close the numbers
    // itself.
    qf::os::UniqueFd reader(fds[0]);
    qf::os::UniqueFd writer(fds[1]);
    qf::os::UniqueFd moved = std::move(writer);
    // The source of the move must let go of the number, or two destructors would close it.
    EXPECT_FALSE(writer.valid());
    EXPECT_EQ(moved.get(), fds[1]);
    EXPECT_TRUE(moved.close().has_value());
    EXPECT_FALSE(is_open(fds[1]));
    EXPECT_TRUE(moved.close().has_value()) << "closing again does nothing";
    EXPECT_TRUE(is_open(fds[0]));
  }
  // Closed by the destructor of reader at the end of the block.
  EXPECT_FALSE(is_open(fds[0]));
}

TEST(WriteAll, ContinuesShortWritesUntilEveryByteIsOut) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  qf::os::UniqueFd reader(fds[0]);
  qf::os::UniqueFd writer(fds[1]);
  // Far more than a pipe holds: the writes come back short while the reader drains.
  std::vector<unsigned char> bytes(1 << 20);
  // Neighbouring bytes differ, so a write that goes on at the wrong offset shows in the
  // comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> received;
  // Reading needs its own thread: once the pipe is full the writer blocks, and a read placed after
  // write_all would never be reached.
  std::thread drain([&] {
    unsigned char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(reader.get(), buffer, sizeof buffer)) > 0) {
      received.insert(received.end(), buffer, buffer + count);
    }
  });
  EXPECT_TRUE(qf::os::write_all(writer.get(), bytes).has_value());
  EXPECT_TRUE(qf::os::write_all(writer.get(), std::string_view("end")).has_value());
  // Must come before the join. The reader's loop ends only when the last write end is closed, so
  // with the two swapped the test would hang.
  ASSERT_TRUE(writer.close().has_value());
  drain.join();
  bytes.insert(bytes.end(), {'e', 'n', 'd'});
  EXPECT_TRUE(received == bytes);

  // The writer no longer holds an open descriptor, so the system's error number must come back as
  // the result.
  const auto failed = qf::os::write_all(writer.get(), std::string_view("x"));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), EBADF);
}

// One row of the table: make prepares the path, open_private_dir is called with loose, and error
// and after tell the outcome. A row that changes the owner sets gives_away, because that takes
// root.
struct DirCase {
  const char* what;
  std::function<void(const std::string& dir)> make;
  LoosePermissions loose;
  int error;     // 0: accepted
  mode_t after;  // the directory's mode afterwards (of the link's target for a link)
  bool gives_away = false;
};

void make_dir(const std::string& dir, mode_t mode) {
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // The mode given to mkdir is reduced by the umask, for example 0775 to 0755 under 022. Setting
  // it again with chmod gives exactly the wanted bits.
  ASSERT_EQ(::chmod(dir.c_str(), mode), 0);
}

TEST_F(Scratch, OpenPrivateDirTakesOurDirectoriesAndRefusesTheRest) {
  // The mode is a private 0700, so the owner is the only reason left for the refusal. It has to
  // hold for root too, who could open the directory.
  const auto owned_by_nobody = [](const std::string& dir) {
    make_dir(dir, 0700);
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
  };
  // The target is private and ours, so the link itself is what must be refused. The "-target"
  // ending is used again when the modes are checked.
  const auto link_to_ours = [](const std::string& dir) {
    make_dir(dir + "-target", 0700);
    ASSERT_EQ(::symlink((dir + "-target").c_str(), dir.c_str()), 0);
  };
  // Loose means writable by group or others: 0755 is accepted as it is even with kRefuse, while
  // 0775 is either cut down to 0700 or refused. Tightening 01777 removes the sticky bit as well.
  // The 0644 of the plain file comes from 0666 and a umask of 022.
  const DirCase cases[] = {
      {"missing", [](const std::string&) {}, LoosePermissions::kRefuse, 0, 0700},
      {"ours, private", [](const std::string& d) { make_dir(d, 0700); }, LoosePermissions::kRefuse,
       0, 0700},
      {"ours, readable by all", [](const std::string& d) { make_dir(d, 0755); },
       LoosePermissions::kRefuse, 0, 0755},
      {"ours, group-writable, tightened", [](const std::string& d) { make_dir(d, 0775); },
       LoosePermissions::kTighten, 0, 0700},
      {"ours, world-writable and sticky, tightened",
       [](const std::string& d) { make_dir(d, 01777); }, LoosePermissions::kTighten, 0, 0700},
      {"ours, group-writable, refused", [](const std::string& d) { make_dir(d, 0770); },
       LoosePermissions::kRefuse, EACCES, 0770},
      {"another user's", owned_by_nobody, LoosePermissions::kTighten, EACCES, 0700, true},
      {"a symbolic link to a directory of ours", link_to_ours, LoosePermissions::kTighten, ELOOP,
       0700},
      {"a dangling symbolic link",
       [](const std::string& d) { ASSERT_EQ(::symlink("/nonexistent/elsewhere", d.c_str()), 0); },
       LoosePermissions::kTighten, ELOOP, 0},
      {"a plain file", [](const std::string& d) { std::ofstream(d) << "x"; },
       LoosePermissions::kTighten, ENOTDIR, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.gives_away && ::geteuid() != 0) continue;  // only root can give a directory away
    // The row's position in the array gives each case a path of its own, such as case-0.
    const std::string dir = path(std::string("case-") + std::to_string(&c - cases));
    c.make(dir);
    const auto opened = qf::os::open_private_dir(dir, c.loose);
    if (c.error == 0) {
      ASSERT_TRUE(opened.has_value()) << qf::os::error_text(opened.error());
      struct stat info {};
      ASSERT_EQ(::fstat(opened->get(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(mode_of(dir), c.after);
    } else {
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error(), c.error) << qf::os::error_text(opened.error());
      const bool link = fs::is_symlink(fs::symlink_status(dir));
      // exists follows the link and is_symlink does not, so this holds for the link with a real
      // target. The dangling link enters neither branch, and its mode of 0 is not compared.
      if (link && fs::exists(dir)) {
        EXPECT_EQ(mode_of(dir + "-target"), c.after) << "a link's target is left alone";
      } else if (!link) {
        EXPECT_EQ(mode_of(dir), c.after) << "a refused directory is left as it was";
      }
    }
  }
}

TEST_F(Scratch, OpenExistingPrivateDirCreatesNothing) {
  const auto missing =
      qf::os::open_existing_private_dir(path("absent"), LoosePermissions::kTighten);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ENOENT);
  // The error alone is not enough: the call must not have left a new directory behind.
  EXPECT_FALSE(fs::exists(path("absent")));
  ASSERT_EQ(::mkdir(path("loose").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(path("loose").c_str(), 0770), 0);
  // An existing directory is tightened just as open_private_dir does it, here from 0770 to 0700.
  EXPECT_TRUE(qf::os::open_existing_private_dir(path("loose"), LoosePermissions::kTighten));
  EXPECT_EQ(mode_of(path("loose")), 0700u);
}

TEST_F(Scratch, OpenPrivateDirMakesMissingParents) {
  // Three levels are missing and the path ends in a slash; both must be accepted. The mode is
  // checked for the last level only.
  const std::string dir = path("not/yet/there/");
  const auto opened = qf::os::open_private_dir(dir, LoosePermissions::kRefuse);
  ASSERT_TRUE(opened.has_value()) << qf::os::error_text(opened.error());
  EXPECT_EQ(mode_of(dir), 0700u);

  std::ofstream(path("file")) << "x";
  // A plain file in the place of a parent cannot be turned into a directory, so the call fails.
  const auto under_a_file = qf::os::open_private_dir(path("file/dir"), LoosePermissions::kRefuse);
  ASSERT_FALSE(under_a_file.has_value());
  EXPECT_EQ(under_a_file.error(), ENOTDIR);
}

TEST_F(Scratch, MakePrivateTempDirGivesAFreshPrivateDirectoryEachTime) {
  const auto first = qf::os::make_private_temp_dir(root(), "dl-");
  const auto second = qf::os::make_private_temp_dir(root(), "dl-");
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_NE(*first, *second);
  for (const auto& dir : {*first, *second}) {
    EXPECT_EQ(fs::path(dir).parent_path(), fs::path(root()));
    EXPECT_TRUE(fs::path(dir).filename().string().starts_with("dl-")) << dir;
    EXPECT_EQ(mode_of(dir), 0700u);
  }
  // Unlike open_private_dir, this function does not create a missing parent.
  const auto nowhere = qf::os::make_private_temp_dir(path("absent"), "dl-");
  ASSERT_FALSE(nowhere.has_value());
  EXPECT_EQ(nowhere.error(), ENOENT);
}

}  // namespace
