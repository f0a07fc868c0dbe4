#pragma once
// The sign-out watcher: reacts to a sign-out in another shell of the family.

#include <atomic>
#include <cstdint>
#include <string>

#include "window_shell/window.hpp"

namespace qf::signin {

// The marker value this shell last saw or set itself.
std::atomic<std::int64_t>& last_seen_signed_out_at();

// Installs the focus hook on the main window and starts the watcher thread (main thread only).
void install_signout_watch(shell::Window main_window, const std::string& start_url);

}  // namespace qf::signin
