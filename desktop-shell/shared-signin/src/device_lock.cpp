#include "shared_signin/device_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "shared_signin/signin_dir.hpp"

namespace morvek::signin {
namespace {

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

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Holds the directory's flock: removing a lock file, whether a stale one or one's own, happens
// under it, so a check of which file stands there and its removal cannot be split by another
// remover. Creating a lock file needs no flock: it can only succeed once the file is gone.
class DirRemovalGuard {
 public:
  explicit DirRemovalGuard(const std::filesystem::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) {
      return;
    }
    int result = 0;
    do {
      result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  DirRemovalGuard(const DirRemovalGuard&) = delete;
  DirRemovalGuard& operator=(const DirRemovalGuard&) = delete;
  ~DirRemovalGuard() {
    if (fd_ >= 0) {
      ::close(fd_);  // drops the flock
    }
  }
  [[nodiscard]] bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

enum class Takeover : std::uint8_t { Retry, Failed };

// Removes the lock file judged stale, but only if the file standing there is still that one
// and still stale: of two processes judging the same file, the second finds it gone.
Takeover take_over_stale(const std::filesystem::path& path, const struct stat& judged) {
  const DirRemovalGuard guard(path.parent_path());
  if (!guard.held()) {
    return Takeover::Failed;
  }
  struct stat current {};
  if (::lstat(path.c_str(), &current) != 0) {
    return Takeover::Retry;  // gone meanwhile
  }
  if (!same_file(current, judged) || nanos_of(current.st_mtim) != nanos_of(judged.st_mtim) ||
      !is_stale(current)) {
    return Takeover::Retry;  // someone else's lock now: judge it afresh
  }
  return ::unlink(path.c_str()) == 0 ? Takeover::Retry : Takeover::Failed;
}

void write_pid(int fd) {
  const std::string text = std::to_string(::getpid()) + "\n";
  // A failed write leaves an empty lock file, which locks all the same.
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

LockError io_error(int code) {
  return {LockError::Kind::Io, std::strerror(code)};
}

}  // namespace

DeviceLock::DeviceLock(std::filesystem::path path, dev_t device, ino_t inode)
    : path_(std::move(path)), device_(device), inode_(inode), held_(true) {}

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_),
      held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
  if (this != &other) {
    release_device_lock(*this);
    path_ = std::move(other.path_);
    device_ = other.device_;
    inode_ = other.inode_;
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

DeviceLock::~DeviceLock() {
  release_device_lock(*this);
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds wait) {
  if (auto made = create_signin_dir(dir); !made) {
    return std::unexpected(LockError{LockError::Kind::Io, std::move(made.error())});
  }
  const std::filesystem::path path = dir / kLockFileName;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      struct stat info {};
      const bool known = ::fstat(fd, &info) == 0;
      write_pid(fd);
      ::close(fd);
      return DeviceLock(path, known ? info.st_dev : 0, known ? info.st_ino : 0);
    }
    const int code = errno;
    if (code == EINTR) {
      continue;
    }
    if (code != EEXIST) {
      return std::unexpected(io_error(code));
    }
    struct stat info {};
    // A file whose times cannot be read (it vanished meanwhile) counts as live.
    if (::lstat(path.c_str(), &info) == 0 && is_stale(info) &&
        take_over_stale(path, info) == Takeover::Retry) {
      continue;
    }
    if (std::chrono::steady_clock::now() - start >= wait) {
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
  const DirRemovalGuard guard(lock.path_.parent_path());
  struct stat current {};
  // Once taken over as stale, the file standing there is another holder's: leave it.
  if (::lstat(lock.path_.c_str(), &current) == 0 && current.st_dev == lock.device_ &&
      current.st_ino == lock.inode_) {
    ::unlink(lock.path_.c_str());
  }
}

}  // namespace morvek::signin
