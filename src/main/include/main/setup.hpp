#pragma once
// The setup step: runs once when the event loop starts, before any window exists.

#include <string>

#include "main/installer_language.hpp"
#include "window_shell/app.hpp"

namespace qf::app {

struct SetupInputs {
  std::string title;      // the product title
  std::string start_url;  // as the entry accepted it
  InstallerKey installer_key;
};

// Builds the main window and installs its hooks. Fails with the
// window shell's error when the main window cannot be built.
[[nodiscard]] shell::Result<void> run_setup(shell::App& app, const SetupInputs& inputs);

}  // namespace qf::app
