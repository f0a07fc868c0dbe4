#pragma once

#include <string_view>

namespace qf::shell::detail {

// The window shell's own version, reported to pages by app.shell_version.
inline constexpr std::string_view kShellVersion = "1.0.0";

}  // namespace qf::shell::detail
