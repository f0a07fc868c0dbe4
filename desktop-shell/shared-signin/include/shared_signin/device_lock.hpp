#pragma once
// The device lock: a file in the sign-in directory whose existence serialises the processes
// that change the shared record.

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace morvek::signin {

// A lock file older than this (by its last-write time) has been left behind and is free.
inline constexpr std::chrono::seconds kLockStaleAfter{20};
inline constexpr std::chrono::milliseconds kLockRetryPause{40};

struct LockError {
  enum class Kind : std::uint8_t { Busy, Io };
  Kind kind;
  std::string text;  // the system's error text for Io
};

// Which lock file this lock made. The inode alone does not tell: a file system may give a freed
// inode to the very next file, so a lock taken over as stale can stand on the inode of the one it
// replaced. Its change time (to the nanosecond) differs.
struct LockFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
};

// A held lock. Move-only; the lock is released when the value goes out of scope, so every path
// releases it.
class DeviceLock {
 public:
  DeviceLock(std::filesystem::path path, LockFileIdentity identity, std::chrono::milliseconds wait);
  DeviceLock(DeviceLock&& other) noexcept;
  DeviceLock& operator=(DeviceLock&& other) noexcept;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;
  ~DeviceLock();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] bool held() const { return held_; }

  friend void release_device_lock(DeviceLock& lock) noexcept;

 private:
  std::filesystem::path path_;
  LockFileIdentity identity_;
  // How long releasing may wait for the directory's flock.
  std::chrono::milliseconds wait_{0};
  bool held_ = false;
};

// Waits at most `wait` (measured on a monotonic clock), retrying every 40 ms; taking over a stale
// lock happens within the same wait.
[[nodiscard]] std::expected<DeviceLock, LockError> acquire_device_lock(
    const std::filesystem::path& dir, std::chrono::milliseconds wait);

// Removes the lock file if held (and still the one this lock made); releasing twice does nothing.
// Waits at most the lock's wait for the directory's flock, then removes it without.
void release_device_lock(DeviceLock& lock) noexcept;

}  // namespace morvek::signin
