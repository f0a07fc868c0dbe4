#pragma once
// The page command dispatcher: the shell's one handler for the program's own commands.

#include "window_shell/app.hpp"

namespace qf::app {

// True when the name is one of the program's commands: the call has then been answered (inline
// commands) or handed to a task on the runtime. False leaves the call untouched, and the window
// shell answers not found.
[[nodiscard]] bool dispatch_invoke(shell::Invocation& call);

}  // namespace qf::app
