#pragma once
// The safe forms of a sign-in directory under a shared temporary directory.

#include <expected>
#include <filesystem>
#include <string>

namespace morvek::signin {

// True when the directory lies under a temporary directory that other users can write to.
[[nodiscard]] bool under_shared_temp_dir(const std::filesystem::path& dir);

// An existing directory that is a real directory of ours, writable by us alone; else the
// system's error text.
[[nodiscard]] std::expected<void, std::string> check_private_dir(const std::filesystem::path& dir);

// The user's temporary directory (TMPDIR, else /tmp).
[[nodiscard]] std::filesystem::path temp_dir();

}  // namespace morvek::signin
