#pragma once
// The offline gate page of the main window.

#include <string>

#include "window_shell/window.hpp"

namespace qf::app {

struct GateCapture {
  std::string title;
  std::string start_url;
};

// Shows the gate page in place of every failed main-frame load of the window (main thread).
void install_gate_hook(shell::Window& window, GateCapture capture);

}  // namespace qf::app
