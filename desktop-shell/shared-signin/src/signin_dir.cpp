#include "shared_signin/signin_dir.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "os/os.hpp"
#include "shared_signin/switch_words.hpp"
#include "shared_signin/unicode_text.hpp"

namespace morvek::signin {
namespace {

std::string env_or_empty(const char* name) {
  return qf::os::env(name).value_or(std::string());
}

// A marker is a number and a line feed; anything far larger is not one.
constexpr std::size_t kMarkerReadLimit = 4096;

// A path as one line of a log: control characters would break it apart.
std::string printable(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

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
  if (const std::string explicit_dir = env_or_empty("MORVEK_SIGNIN_DIR"); !explicit_dir.empty()) {
    return std::filesystem::path(explicit_dir);
  }
  const std::string runtime_dir = env_or_empty("XDG_RUNTIME_DIR");
  const std::filesystem::path base = runtime_dir.empty() ? qf::os::temp_dir() : runtime_dir;
  std::string home = env_or_empty("HOME");
  if (!is_utf8(home)) {
    home.clear();
  }
  std::array<char, 9> hex{};
  std::snprintf(hex.data(), hex.size(), "%08x", signin_dir_hash(home));
  return base / (std::string("morvek-signin-") + hex.data());
}

std::expected<qf::os::UniqueFd, std::string> create_signin_dir(const std::filesystem::path& dir) {
  auto opened = qf::os::open_private_dir(dir.string(), qf::os::LoosePermissions::kTighten);
  if (!opened) {
    const std::string text = qf::os::error_text(opened.error());
    signin_log("sign-in directory refused: " + printable(dir.string()) + " (" + text + ")");
    return std::unexpected(dir.string() + ": " + text);
  }
  return std::move(*opened);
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
  // A directory that would be refused is not believed either; nothing is logged for a reader.
  const auto opened =
      qf::os::open_existing_private_dir(dir.string(), qf::os::LoosePermissions::kTighten);
  return opened ? read_signed_out_at(*opened) : 0;
}

std::int64_t read_signed_out_at(const qf::os::UniqueFd& dir) {
  const qf::os::UniqueFd file(
      ::openat(dir.get(), std::string(kMarkerFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.valid()) {
    return 0;
  }
  std::string text;
  std::array<char, 512> buffer{};
  bool failed = false;
  while (text.size() <= kMarkerReadLimit) {
    const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      failed = count < 0;
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
  if (failed || text.size() > kMarkerReadLimit) {
    return 0;
  }
  return parse_signed_out_at(text);
}

}  // namespace morvek::signin
