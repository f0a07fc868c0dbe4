// The device lock where the file system matters: on a disk-backed directory (the build tree),
// where a freed inode goes to the next file at once (tmpfs hands out new numbers), and with the
// sign-in directory's flock held by another program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <system_error>

#include "lock_files.hpp"
#include "os/files.hpp"
#include "shared_signin/device_lock.hpp"

#ifndef QF_DISK_TEST_DIR
#error "QF_DISK_TEST_DIR names a directory on a disk-backed file system"
#endif

namespace morvek::signin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A scratch directory under the build tree, removed afterwards.
class OnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = qf::os::make_private_temp_dir(QF_DISK_TEST_DIR, "lock-on-disk-");
    ASSERT_TRUE(made.has_value());
    root_ = *made;
    struct statfs fs {};
    ASSERT_EQ(::statfs(root_.c_str(), &fs), 0);
    ASSERT_NE(fs.f_type, TMPFS_MAGIC) << root_ << " is on tmpfs: these cases need a disk";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  [[nodiscard]] std::filesystem::path path(const std::string& name) const { return root_ / name; }

 private:
  std::filesystem::path root_;
};

struct stat status_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::int64_t nanos_of(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Waits until a file made now would carry a later change time than `after`: the file system's
// clock moves in coarse ticks, and a holder that takes over comes 20 s later, not in the same tick.
void wait_for_a_later_change_time(const std::filesystem::path& probe, const timespec& after) {
  const auto deadline = Clock::now() + 5s;
  while (Clock::now() < deadline) {
    const qf::os::UniqueFd file(::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(file.valid());
    ASSERT_EQ(::futimens(file.get(), nullptr), 0);
    struct stat info {};
    ASSERT_EQ(::fstat(file.get(), &info), 0);
    if (nanos_of(info.st_ctim) > nanos_of(after)) return;
  }
  FAIL() << "the file system's clock did not move";
}

// Holder A's lock ages past the limit, B takes it over, then A releases: B's lock must stay, and a
// third caller must find it held. Releasing by inode alone removed B's lock on every round here.
TEST_F(OnDisk, ReleasingAfterATakeoverLeavesTheNewHoldersLock) {
  constexpr int kRounds = 20;
  int reused = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto dir = path("signin-" + std::to_string(round));
    const auto file = dir / "device.lock";
    auto a = acquire_device_lock(dir, 0ms);
    ASSERT_TRUE(a);
    const struct stat made_by_a = status_of(file);
    ASSERT_TRUE(testing::backdate(file, 21s));
    wait_for_a_later_change_time(path("probe"), made_by_a.st_ctim);

    auto b = acquire_device_lock(dir, 0ms);
    ASSERT_TRUE(b) << "a lock 21 s old is taken over at once";
    const struct stat made_by_b = status_of(file);
    reused += made_by_b.st_ino == made_by_a.st_ino ? 1 : 0;

    release_device_lock(*a);
    ASSERT_TRUE(std::filesystem::exists(file)) << "A removed B's lock";
    const struct stat after = status_of(file);
    EXPECT_EQ(after.st_ino, made_by_b.st_ino);
    EXPECT_EQ(nanos_of(after.st_ctim), nanos_of(made_by_b.st_ctim));
    const auto third = acquire_device_lock(dir, 0ms);
    EXPECT_FALSE(third) << "a third caller took the lock while B held it";

    release_device_lock(*b);
    EXPECT_FALSE(std::filesystem::exists(file)) << "B's own release removes its lock";
  }
  EXPECT_GT(reused, 0) << "no takeover stood on the replaced lock's inode: this file system "
                          "does not show the fault these rounds guard against";
}

// Another program holds the directory's flock (the guard of every removal of a lock file).
class FlockHolder {
 public:
  explicit FlockHolder(const std::filesystem::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    held_ = fd_.valid() && ::flock(fd_.get(), LOCK_EX) == 0;
  }
  [[nodiscard]] bool held() const { return held_; }
  void let_go() {
    if (held_) ::flock(fd_.get(), LOCK_UN);
    held_ = false;
  }

 private:
  qf::os::UniqueFd fd_;
  bool held_ = false;
};

TEST_F(OnDisk, AStaleLockIsNotTakenOverPastTheWaitWhileTheFlockIsHeld) {
  const auto dir = path("signin");
  ASSERT_TRUE(qf::os::open_private_dir(dir.string(), qf::os::LoosePermissions::kRefuse));
  const auto file = dir / "device.lock";
  ASSERT_TRUE(testing::plant_lock_file(file, 3600s));
  const struct stat planted = status_of(file);
  FlockHolder holder(dir);
  ASSERT_TRUE(holder.held());

  const auto start = Clock::now();
  auto pending = std::async(std::launch::async, [&] { return acquire_device_lock(dir, 3000ms); });
  // Far beyond the wait; an acquire that waits for the flock itself only ends once it is let go.
  const bool ended = pending.wait_for(8s) == std::future_status::ready;
  const auto took = Clock::now() - start;
  holder.let_go();
  const auto lock = pending.get();
  ASSERT_TRUE(ended) << "the takeover waited for the flock past the lock wait";
  ASSERT_FALSE(lock) << "the stale lock was removed under another's flock";
  EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
  EXPECT_GE(took, 3000ms) << "busy only once the wait has run out";
  EXPECT_LT(took, 4500ms);
  const struct stat after = status_of(file);
  EXPECT_EQ(after.st_ino, planted.st_ino);
  EXPECT_EQ(nanos_of(after.st_mtim), nanos_of(planted.st_mtim));

  // With the flock free, the same stale lock is taken over at once.
  const auto taken = acquire_device_lock(dir, 0ms);
  EXPECT_TRUE(taken);
}

TEST_F(OnDisk, ReleasingWaitsForTheFlockOnlyAsLongAsTheLockWait) {
  const auto dir = path("signin");
  auto lock = acquire_device_lock(dir, 500ms);
  ASSERT_TRUE(lock);
  FlockHolder holder(dir);
  ASSERT_TRUE(holder.held());
  const auto start = Clock::now();
  release_device_lock(*lock);
  const auto took = Clock::now() - start;
  EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
  EXPECT_GE(took, 500ms);
  EXPECT_LT(took, 2500ms);
}

}  // namespace
}  // namespace morvek::signin
