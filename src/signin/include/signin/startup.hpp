#pragma once
// The start-up sign-in decision: which address the main window opens.

#include <string>

namespace qf::signin {

// Runs on the main thread before any window exists. Writes exactly one log line and returns the
// shared sign-in hand-off URL or a copy of the start URL.
[[nodiscard]] std::string startup_address(const std::string& start_url);

}  // namespace qf::signin
