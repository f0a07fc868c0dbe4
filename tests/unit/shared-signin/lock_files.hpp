#pragma once
// Lock files as other holders leave them, for the device lock's tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace morvek::signin::testing {

// Dates a file's last write `age` ago (a negative age: in the future), as a holder that went away
// that long ago leaves it.
inline bool backdate(const std::filesystem::path& path, std::chrono::seconds age) {
  timespec times[2]{};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= age.count();
  times[1] = times[0];
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes a lock file as a holder that went away would leave it, dated `age` ago.
inline bool plant_lock_file(const std::filesystem::path& path, std::chrono::seconds age) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  [[maybe_unused]] const auto written = ::write(fd, "1\n", 2);
  ::close(fd);
  return backdate(path, age);
}

}  // namespace morvek::signin::testing
