// File descriptors, whole writes and private directories.
#include "os/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace qf::os {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, int> UniqueFd::close() noexcept {
  const int fd = std::exchange(fd_, -1);
  // Linux frees the descriptor even when close fails: never close it twice.
  if (fd >= 0 && ::close(fd) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> write_all(int fd, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return {};
}

std::expected<void, int> write_all(int fd, std::string_view text) {
  return write_all(fd, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

std::expected<UniqueFd, int> open_existing_private_dir(const std::string& path,
                                                       LoosePermissions loose) {
  UniqueFd handle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!handle.valid()) {
    const int error = errno;
    // With O_DIRECTORY a symbolic link gives ENOTDIR: name it for what it is.
    struct stat link {};
    if (error == ENOTDIR && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      return std::unexpected(ELOOP);
    }
    return std::unexpected(error);
  }
  struct stat info {};
  if (::fstat(handle.get(), &info) != 0) return std::unexpected(errno);
  if (!S_ISDIR(info.st_mode)) return std::unexpected(ENOTDIR);
  if (info.st_uid != ::geteuid()) return std::unexpected(EACCES);
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    if (loose == LoosePermissions::kRefuse) return std::unexpected(EACCES);
    if (::fchmod(handle.get(), 0700) != 0) return std::unexpected(errno);
  }
  return handle;
}

std::expected<UniqueFd, int> open_private_dir(const std::string& path, LoosePermissions loose) {
  std::filesystem::path dir = std::filesystem::path(path).lexically_normal();
  if (!dir.has_filename() && dir.has_relative_path()) dir = dir.parent_path();
  if (const auto parent = dir.parent_path(); !parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return std::unexpected(error.value());
  }
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno);
  return open_existing_private_dir(path, loose);
}

std::expected<std::string, int> make_private_temp_dir(const std::string& parent,
                                                      std::string_view prefix) {
  std::string pattern = (std::filesystem::path(parent) / prefix).string() + "XXXXXX";
  // mkdtemp makes the directory 0700 under a name nobody could have chosen before.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(errno);
  return pattern;
}

}  // namespace qf::os
