// Placeholder until the gate page lands.
#include "main/gate.hpp"

namespace qf::app {
void install_gate_hook(shell::Window& /*window*/, GateCapture /*capture*/) {}
}  // namespace qf::app
