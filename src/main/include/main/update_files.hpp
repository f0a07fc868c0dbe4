#pragma once
// The update download files: the installer name filter and kinds, the per-user download directory
// under the temporary directory, and the file operations of the update commands. Failures are the
// operating system's error texts.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qf::app {

inline constexpr std::string_view kDownloadDirName = "morvek-update";

enum class InstallerKind : std::uint8_t { kExe, kMsi, kAppImage, kDeb };

// The installer kind by the ASCII-lower-cased end of a file name; none for any other name.
[[nodiscard]] std::optional<InstallerKind> installer_kind_of(std::string_view file_name);

// Keeps the last path part of a page-given name, only ASCII letters, digits, "-", "." and "_",
// without leading and trailing dots. Fails with "bad installer name" or "unsupported installer
// kind".
[[nodiscard]] std::expected<std::string, std::string> filter_installer_name(
    std::string_view filename);

// The download directory under `temp_dir`: "morvek-update-<uid>", created 0700 (with any missing
// parents) or checked. When that one is refused (a symbolic link, no directory, another user's, or
// writable by group or others), a fresh private directory there serves this download instead.
[[nodiscard]] std::expected<std::string, std::string> prepare_download_dir(
    const std::string& temp_dir);

// Creates the file, or empties an existing one, and closes it.
[[nodiscard]] std::expected<void, std::string> create_empty_file(const std::string& path);

// Appends all bytes to an existing file in one write (short writes are continued).
[[nodiscard]] std::expected<void, std::string> append_to_file(const std::string& path,
                                                              std::span<const unsigned char> bytes);

// The length of a regular file; fails for anything else.
[[nodiscard]] std::expected<std::uint64_t, std::string> file_length(const std::string& path);

// Lets the owner run the file, and nobody else touch it (0700).
[[nodiscard]] std::expected<void, std::string> make_owner_executable(const std::string& path);

}  // namespace qf::app
