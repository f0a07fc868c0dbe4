/*
 * Judges directories by path: whether one lies below a shared temporary directory, and whether an
 * existing one is a real directory of the effective user that group and others cannot write to.
 * Both checks first bring the path to a normal absolute form. The first then compares names alone,
 * while the second reads the file status and reports a refusal as text.
 */
#include "private_dir.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace morvek::signin {
namespace {

std::filesystem::path normal_absolute(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute =
      path.is_absolute() ? path : std::filesystem::absolute(path, error);
  if (error) {
    absolute = path;
  }
  absolute = absolute.lexically_normal();
  // Normalising keeps a trailing slash: "/a/b/" is cut to "/a/b" here, while "/" stays whole. With
  // the slash left on, lstat would follow a link at the end instead of reporting it.
  if (!absolute.has_filename() && absolute.has_relative_path()) {
    absolute = absolute.parent_path();
  }
  return absolute;
}

// Compares whole components, so /tmpfiles is not under /tmp, and neither is /tmp itself.
bool strictly_under(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto inner = path.begin();
  for (const auto& part : root) {
    if (part.empty()) {
      continue;  // a trailing separator
    }
    if (inner == path.end() || *inner != part) {
      return false;
    }
    ++inner;
  }
  return inner != path.end();
}

std::string os_error(const std::filesystem::path& dir, int code) {
  return dir.string() + ": " + std::strerror(code);
}

}  // namespace

std::filesystem::path temp_dir() {
  const char* value = std::getenv("TMPDIR");
  if (value != nullptr && *value != '\0') {
    return value;
  }
  return "/tmp";
}

bool under_shared_temp_dir(const std::filesystem::path& dir) {
  const std::filesystem::path path = normal_absolute(dir);
  const std::array<std::filesystem::path, 3> roots{temp_dir(), "/tmp", "/var/tmp"};
  for (const auto& root : roots) {
    if (strictly_under(path, normal_absolute(root))) {
      return true;
    }
  }
  return false;
}

std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir) {
  const std::filesystem::path path = normal_absolute(dir);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return std::unexpected(os_error(path, errno));
  }
  if (S_ISLNK(info.st_mode)) {
    return std::unexpected(os_error(path, ELOOP));
  }
  if (!S_ISDIR(info.st_mode)) {
    return std::unexpected(os_error(path, ENOTDIR));
  }
  if (info.st_uid != ::geteuid()) {
    return std::unexpected(os_error(path, EPERM));
  }
  // Only write bits count: mode 0755 passes, 0775 gives EACCES.
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return std::unexpected(os_error(path, EACCES));
  }
  return {};
}

}  // namespace morvek::signin
