#include "shared_signin/device_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "os/files.hpp"
#include "os/os.hpp"
#include "shared_signin/signin_dir.hpp"

namespace morvek::signin {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kLockFile(kLockFileName);

std::int64_t nanos_of(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Strictly older than the limit; a time in the future is never stale.
bool is_stale(const struct stat& info) {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const std::int64_t age = static_cast<std::int64_t>(now) - nanos_of(info.st_mtim);
  return age > std::chrono::duration_cast<std::chrono::nanoseconds>(kLockStaleAfter).count();
}

LockFileIdentity identity_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_ctim};
}

bool is_same_file(const LockFileIdentity& file, const LockFileIdentity& other) {
  return file.device == other.device && file.inode == other.inode &&
         nanos_of(file.changed) == nanos_of(other.changed);
}

std::optional<struct stat> lock_file_status(int dir) {
  struct stat info {};
  if (::fstatat(dir, kLockFile.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info;
}

enum class Guard : std::uint8_t { Held, Taken, Unsupported };

// Tries the directory's flock once. Every removal of a lock file, a stale one's or one's own,
// happens under it, so that which file stands there and its removal cannot be split by another
// remover. Creating a lock file needs none: it only succeeds once the file is gone.
Guard try_removal_guard(int dir) {
  int result = 0;
  do {
    result = ::flock(dir, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return Guard::Held;
  return errno == EWOULDBLOCK ? Guard::Taken : Guard::Unsupported;
}

// Holds the flock from a successful try until the end of the scope.
class RemovalGuard {
 public:
  explicit RemovalGuard(int dir) : dir_(dir), state_(try_removal_guard(dir)) {}
  RemovalGuard(const RemovalGuard&) = delete;
  RemovalGuard& operator=(const RemovalGuard&) = delete;
  ~RemovalGuard() {
    if (state_ == Guard::Held) ::flock(dir_, LOCK_UN);
  }
  [[nodiscard]] Guard state() const { return state_; }

 private:
  int dir_;
  Guard state_;
};

enum class Takeover : std::uint8_t { Retry, Failed };

// Removes the lock file judged stale, but only if the file standing there is still that one and
// still stale: of two processes judging the same file, the second finds it gone. Another remover
// holding the flock makes this round fail; the caller's wait goes on and the next round tries
// again. Where flock is not supported the file is removed without it.
Takeover take_over_stale(int dir, const struct stat& judged) {
  const RemovalGuard guard(dir);
  if (guard.state() == Guard::Taken) return Takeover::Failed;
  const auto current = lock_file_status(dir);
  if (!current) return Takeover::Retry;  // gone meanwhile
  if (!is_same_file(identity_of(*current), identity_of(judged)) ||
      nanos_of(current->st_mtim) != nanos_of(judged.st_mtim) || !is_stale(*current)) {
    return Takeover::Retry;  // someone else's lock now: judge it afresh
  }
  return ::unlinkat(dir, kLockFile.c_str(), 0) == 0 ? Takeover::Retry : Takeover::Failed;
}

// Writes the holder's process id. The identity is taken afterwards: writing changes the times.
std::expected<LockFileIdentity, int> write_holder(int file) {
  const std::string text = std::to_string(qf::os::process_id()) + "\n";
  // A failed write leaves an empty lock file, which locks all the same.
  static_cast<void>(qf::os::write_all(file, text));
  struct stat info {};
  if (::fstat(file, &info) != 0) return std::unexpected(errno);
  return identity_of(info);
}

LockError io_error(int code) {
  return {LockError::Kind::Io, qf::os::error_text(code)};
}

}  // namespace

DeviceLock::DeviceLock(std::filesystem::path path, LockFileIdentity identity,
                       std::chrono::milliseconds wait)
    : path_(std::move(path)), identity_(identity), wait_(wait), held_(true) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      identity_(other.identity_),
      wait_(other.wait_),
      held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    identity_ = other.identity_;
    wait_ = other.wait_;
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

DeviceLock::~DeviceLock() {
  release_device_lock(*this);
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds wait) {
  auto handle = create_signin_dir(dir);
  if (!handle) {
    return std::unexpected(LockError{LockError::Kind::Io, std::move(handle.error())});
  }
  const int dir_fd = handle->get();
  const auto start = Clock::now();
  for (;;) {
    qf::os::UniqueFd file(::openat(dir_fd, kLockFile.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.valid()) {
      auto identity = write_holder(file.get());
      if (!identity) {
        ::unlinkat(dir_fd, kLockFile.c_str(), 0);
        return std::unexpected(io_error(identity.error()));
      }
      return DeviceLock(dir / kLockFileName, *identity, wait);
    }
    const int code = errno;
    if (code == EINTR) {
      continue;
    }
    if (code != EEXIST) {
      return std::unexpected(io_error(code));
    }
    // A file whose times cannot be read (it vanished meanwhile) counts as live.
    const auto info = lock_file_status(dir_fd);
    if (info && is_stale(*info) && take_over_stale(dir_fd, *info) == Takeover::Retry) {
      continue;
    }
    if (Clock::now() - start >= wait) {
      return std::unexpected(LockError{LockError::Kind::Busy, {}});
    }
    std::this_thread::sleep_for(kLockRetryPause);
  }
}

void release_device_lock(DeviceLock& lock) noexcept {
  if (!lock.held_) {
    return;
  }
  lock.held_ = false;
  // A directory that would be refused now is not reached through.
  const auto dir = qf::os::open_existing_private_dir(lock.path_.parent_path().string(),
                                                     qf::os::LoosePermissions::kTighten);
  if (!dir) {
    return;
  }
  const auto deadline = Clock::now() + lock.wait_;
  std::optional<RemovalGuard> guard;
  for (;;) {
    guard.emplace(dir->get());
    if (guard->state() != Guard::Taken || Clock::now() >= deadline) break;
    guard.reset();
    std::this_thread::sleep_for(kLockRetryPause);
  }
  // Once taken over as stale, the file standing there is another holder's: leave it. A remover
  // that kept the flock all the wait is no shell of the family (they hold it for one check), so
  // no takeover can be under way.
  const auto current = lock_file_status(dir->get());
  if (current && is_same_file(identity_of(*current), lock.identity_)) {
    ::unlinkat(dir->get(), kLockFile.c_str(), 0);
  }
}

}  // namespace morvek::signin
