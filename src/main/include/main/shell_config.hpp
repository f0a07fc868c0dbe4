#pragma once
// The window shell's configuration: the family's names and what the application context holds.

#include "context/app_context.hpp"
#include "window_shell/app.hpp"

namespace qf::app {

[[nodiscard]] shell::ShellConfig shell_config(const context::AppContext& context);

}  // namespace qf::app
