/*
 * Tests a lock between processes that consists of a file, device.lock, in a given directory.
 * Acquiring creates the file, or waits up to a limit and then gives Busy; releasing or destroying
 * the lock removes it. A file that has grown too old counts as left behind and may be taken over.
 * The last test lets eight processes compete, with counters in shared memory that show whether two
 * ever held the lock at once.
 */
#include "shared_signin/device_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "lock_files.hpp"
#include "temp_dir.hpp"

namespace morvek::signin {
namespace {

using namespace std::chrono_literals;
using testing::plant_lock_file;
using testing::TempDir;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DeviceLock, HoldsTheFileWithThePidUntilReleased) {
  const TempDir temp;
  const auto dir = temp.path() / "signin";
  // The directory does not exist yet; acquiring the lock creates it.
  auto lock = acquire_device_lock(dir, 0ms);
  ASSERT_TRUE(lock);
  EXPECT_TRUE(lock->held());
  EXPECT_EQ(read_file(dir / "device.lock"), std::to_string(::getpid()) + "\n");

  // The lock also shuts out a second attempt from the same process.
  auto second = acquire_device_lock(dir, 0ms);
  ASSERT_FALSE(second) << "a wait of zero gives busy after one try";
  EXPECT_EQ(second.error().kind, LockError::Kind::Busy);

  release_device_lock(*lock);
  EXPECT_FALSE(lock->held());
  EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));
  std::ofstream(dir / "device.lock") << "someone else\n";
  // The lock is no longer held, so this call must leave alone the file that now stands for another
  // holder.
  release_device_lock(*lock);
  EXPECT_TRUE(std::filesystem::exists(dir / "device.lock")) << "releasing twice removes once";
}

TEST(DeviceLock, IsReleasedWhenItGoesOutOfScope) {
  const TempDir temp;
  {
    auto lock = acquire_device_lock(temp.path(), 0ms);
    ASSERT_TRUE(lock);
    // The new object takes over the duty to remove the file and does so at the end of the block,
    // while the old one must no longer count as holding it.
    const DeviceLock moved = std::move(*lock);
    EXPECT_TRUE(moved.held());
    EXPECT_FALSE(lock->held());
  }
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "device.lock"));
}

TEST(DeviceLock, TakesOverOnlyAStaleFile) {
  struct Case {
    std::chrono::seconds age;
    bool taken;
  };
  // The age limit lies between 19 and 21 seconds. The wait of 200 ms brings the 19 second file to
  // about 19.2, still too young. A time in the future, the negative age, does not count as stale.
  const Case cases[] = {{21s, true}, {3600s, true}, {19s, false}, {0s, false}, {-3600s, false}};
  for (const auto& [age, taken] : cases) {
    const TempDir temp;
    ASSERT_TRUE(plant_lock_file(temp.path() / "device.lock", age));
    const auto lock = acquire_device_lock(temp.path(), 200ms);
    EXPECT_EQ(lock.has_value(), taken) << "lock file " << age.count() << " s old";
    if (!taken) {
      EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
    }
  }
}

TEST(DeviceLock, GivesBusyOnceTheWaitHasRunOut) {
  const TempDir temp;
  ASSERT_TRUE(plant_lock_file(temp.path() / "device.lock", 0s));
  const auto start = std::chrono::steady_clock::now();
  const auto lock = acquire_device_lock(temp.path(), 300ms);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::Busy);
  // Only a lower bound is checked, since a busy machine may take longer.
  EXPECT_GE(waited, 300ms);
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "device.lock")) << "a live lock stays";
}

TEST(DeviceLock, ADirectoryThatCannotBeMadeIsAnIoError) {
  const TempDir temp;
  std::ofstream(temp.path() / "file") << "x";
  // A plain file stands where a parent directory is needed. Waiting could not help, so the kind
  // must be Io and not Busy.
  const auto lock = acquire_device_lock(temp.path() / "file" / "signin", 0ms);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().kind, LockError::Kind::Io);
  EXPECT_FALSE(lock.error().text.empty());
}

// Lives in memory shared by all the processes. inside is the number of holders at the moment and
// overlaps counts each time a holder was not alone; arrived and generation belong to the barrier.
struct SharedCounters {
  std::atomic<int> inside;
  std::atomic<int> overlaps;
  std::atomic<int> taken;
  std::atomic<int> planted;
  std::atomic<int> arrived;
  std::atomic<int> generation;
};

// Waits until all processes have arrived; the last one plants a stale lock file (the lock is
// free then: everyone is here), and all go on together, so that they judge it at the same time.
void stale_burst_barrier(SharedCounters& shared, int processes,
                         const std::filesystem::path& lock_file) {
  // Has to be read before the arrival is counted. Otherwise the last process could raise it in
  // between, and this one would wait for a change that has already happened.
  const int generation = shared.generation.load();
  // fetch_add returns the value before the addition, so with eight processes the last to arrive
  // sees 7.
  if (shared.arrived.fetch_add(1) == processes - 1) {
    if (plant_lock_file(lock_file, 3600s)) {
      shared.planted.fetch_add(1);
    }
    // The count is reset before the others are let go. The other way round, a quick process could
    // arrive at the next meeting and have its arrival wiped out.
    shared.arrived.store(0);
    shared.generation.fetch_add(1);
    return;
  }
  while (shared.generation.load() == generation) {
    std::this_thread::yield();
  }
}

// Eight processes take and release the lock 500 times each; every holder checks that it is
// alone, through a shared counter and a witness file only one process can create. Every 25th
// round all of them meet at a stale lock file and race to take it over.
TEST(DeviceLock, ExcludesOtherProcessesIncludingStaleTakeovers) {
  constexpr int kProcesses = 8;
  constexpr int kRounds = 500;
  constexpr int kStaleEvery = 25;
  const TempDir temp;
  const auto dir = temp.path() / "signin";
  const auto witness = temp.path() / "witness";
  ASSERT_TRUE(std::filesystem::create_directory(dir));

  // The mapping must be shared and made before the fork; with a private one each child would count
  // in its own copy.
  void* memory = ::mmap(nullptr, sizeof(SharedCounters), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) SharedCounters{};

  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A child reports only through the counters and its exit code. It leaves with _exit, so it
      // does not run on into the parent's part of the test.
      int failures = 0;
      for (int round = 0; round < kRounds; ++round) {
        if (round % kStaleEvery == 0) {
          stale_burst_barrier(*shared, kProcesses, dir / "device.lock");
        }
        auto lock = acquire_device_lock(dir, 120s);
        if (!lock) {
          // A failed round is counted but does not end the loop, because the others would wait
          // forever for this process at the next barrier.
          ++failures;
          continue;
        }
        if (shared->inside.fetch_add(1) != 0) {
          shared->overlaps.fetch_add(1);
        }
        const int fd = ::open(witness.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
          shared->overlaps.fetch_add(1);
        } else {
          ::close(fd);
        }
        // Holding the lock for a moment gives a second holder the time to be noticed.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (fd >= 0) {
          ::unlink(witness.c_str());
        }
        // The witness file and this count are cleared before the release. Afterwards the next
        // holder could still find them and report an overlap that never was.
        shared->inside.fetch_sub(1);
        shared->taken.fetch_add(1);
        release_device_lock(*lock);
        // The pause depends on round and process, so that they do not run in step: round 3 of
        // process 2 waits 21 + 26 = 47 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds((round * 7 + p * 13) % 1500));
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    // The counters are final only after every child has ended.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(shared->overlaps.load(), 0);
  // 8 * 500 = 4000 locks must have been taken, and a stale file planted at each of the 500 / 25 =
  // 20 meetings. A lost round or a failed planting therefore shows even when there was no overlap.
  EXPECT_EQ(shared->taken.load(), kProcesses * kRounds);
  EXPECT_EQ(shared->planted.load(), kRounds / kStaleEvery);
  ::munmap(memory, sizeof(SharedCounters));
}

}  // namespace
}  // namespace morvek::signin
