#pragma once
// The sign-in directory shared by the family's shells of one user, the wall clock in
// milliseconds and the sign-out marker's reading.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "os/files.hpp"

namespace morvek::signin {

inline constexpr std::string_view kLockFileName = "device.lock";
inline constexpr std::string_view kMarkerFileName = "signed-out-at";

// Milliseconds since 1970-01-01 UTC, rounded down; 0 when the clock reads earlier.
[[nodiscard]] std::int64_t now_millis();

// The directory's suffix hash of HOME's bytes: the low 32 bits of 64-bit FNV-1a.
[[nodiscard]] std::uint32_t signin_dir_hash(std::string_view home);

// MORVEK_SIGNIN_DIR when set and not empty; else XDG_RUNTIME_DIR (or the temporary directory)
// joined with "morvek-signin-" and the hash of HOME as 8 hex digits. Creates nothing.
[[nodiscard]] std::filesystem::path shared_signin_dir();

// Creates the directory (0700, with any missing parents) and gives its opened handle. Another
// shell of the family may have made it: one of ours is used, tightened to 0700 when group or others
// could write it; a symbolic link, or a directory of another user, is refused. Every failure logs
// one line naming the directory; the error is "<dir>: " and the system's text.
[[nodiscard]] std::expected<qf::os::UniqueFd, std::string> create_signin_dir(
    const std::filesystem::path& dir);

// The marker's value, 0 when there is none or it cannot be read (also in a directory that
// create_signin_dir would refuse). Creates nothing.
[[nodiscard]] std::int64_t read_signed_out_at(const std::filesystem::path& dir);
// The same in a directory opened before.
[[nodiscard]] std::int64_t read_signed_out_at(const qf::os::UniqueFd& dir);
// The marker text's value: a signed 64-bit decimal between white space, else 0.
[[nodiscard]] std::int64_t parse_signed_out_at(std::string_view text);

}  // namespace morvek::signin
