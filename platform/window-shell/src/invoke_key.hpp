#pragma once
// Per-launch secrets from the operating system's random source.

#include <string>

#include "window_shell/types.hpp"

namespace qf::shell::detail {

// 128 random bits as 32 lower-case hex digits.
Result<std::string> random_hex_128();

// Compares two texts in time that does not depend on where they differ.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace qf::shell::detail
