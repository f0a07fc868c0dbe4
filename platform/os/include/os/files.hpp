#pragma once
// File descriptors, whole writes and private directories. Failures are errno values: give them to
// error_text() for the system's description.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qf::os {

// Owns one file descriptor and closes it once.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Closes now, so that a failing close is seen (a full disk can show only here).
  [[nodiscard]] std::expected<void, int> close() noexcept;

 private:
  int fd_ = -1;
};

// Writes every byte, continuing short and interrupted writes.
[[nodiscard]] std::expected<void, int> write_all(int fd, std::span<const unsigned char> bytes);
[[nodiscard]] std::expected<void, int> write_all(int fd, std::string_view text);

// What a directory of ours that group or others could write gets.
enum class LoosePermissions : std::uint8_t {
  kTighten,  // made 0700 through the opened handle
  kRefuse,   // refused with EACCES
};

// Opens a directory without following a symbolic link and judges the opened handle, so that nothing
// can be swapped in between: a symbolic link is refused (ELOOP), anything else that is no directory
// too (ENOTDIR), and so is a directory of another user (EACCES). A missing one gives ENOENT.
[[nodiscard]] std::expected<UniqueFd, int> open_existing_private_dir(const std::string& path,
                                                                     LoosePermissions loose);
// The same, creating the directory (0700, with any missing parents) when it is missing.
[[nodiscard]] std::expected<UniqueFd, int> open_private_dir(const std::string& path,
                                                            LoosePermissions loose);

// A new directory that nobody else can enter, "<parent>/<prefix>XXXXXX" with a random end.
[[nodiscard]] std::expected<std::string, int> make_private_temp_dir(const std::string& parent,
                                                                    std::string_view prefix);

}  // namespace qf::os
