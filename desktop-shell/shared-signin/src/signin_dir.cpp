#include "shared_signin/signin_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "private_dir.hpp"
#include "shared_signin/unicode_text.hpp"

namespace morvek::signin {
namespace {

std::string_view env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// A marker is a number and a line feed; anything far larger is not one.
constexpr std::size_t kMarkerReadLimit = 4096;

}  // namespace

std::int64_t now_millis() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::floor<std::chrono::milliseconds>(since_epoch).count();
  return millis < 0 ? 0 : static_cast<std::int64_t>(millis);
}

std::uint32_t signin_dir_hash(std::string_view home) {
  std::uint32_t hash = 0x84222325U;
  for (const char byte : home) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x1B3U;
  }
  return hash;
}

std::filesystem::path shared_signin_dir() {
  if (const auto explicit_dir = env_or_empty("MORVEK_SIGNIN_DIR"); !explicit_dir.empty()) {
    return std::filesystem::path(explicit_dir);
  }
  const auto runtime_dir = env_or_empty("XDG_RUNTIME_DIR");
  const std::filesystem::path base = runtime_dir.empty() ? temp_dir() : runtime_dir;
  std::string_view home = env_or_empty("HOME");
  if (!is_utf8(home)) {
    home = {};
  }
  std::array<char, 9> hex{};
  std::snprintf(hex.data(), hex.size(), "%08x", signin_dir_hash(home));
  return base / (std::string("morvek-signin-") + hex.data());
}

std::expected<void, std::string> create_signin_dir(const std::filesystem::path& dir) {
  std::error_code error;
  if (!under_shared_temp_dir(dir)) {
    std::filesystem::create_directories(dir, error);
    if (error) {
      return std::unexpected(dir.string() + ": " + error.message());
    }
    return {};
  }
  const std::filesystem::path parent = dir.lexically_normal().parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, error);
    if (error) {
      return std::unexpected(parent.string() + ": " + error.message());
    }
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return std::unexpected(dir.string() + ": " + std::strerror(errno));
  }
  return check_private_dir(dir);
}

std::int64_t parse_signed_out_at(std::string_view text) {
  const auto trimmed = trim_white_space(text);
  if (!trimmed || trimmed->empty()) {
    return 0;
  }
  std::string_view digits = *trimmed;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '-') {
      return 0;
    }
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) {
    return 0;
  }
  return value;
}

std::int64_t read_signed_out_at(const std::filesystem::path& dir) {
  if (under_shared_temp_dir(dir) && !check_private_dir(dir)) {
    return 0;
  }
  const std::filesystem::path file = dir / kMarkerFileName;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  std::string text;
  std::array<char, 512> buffer{};
  bool failed = false;
  while (text.size() <= kMarkerReadLimit) {
    const ssize_t count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      failed = count < 0;
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  if (failed || text.size() > kMarkerReadLimit) {
    return 0;
  }
  return parse_signed_out_at(text);
}

}  // namespace morvek::signin
