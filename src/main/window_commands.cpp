// Placeholder until the window commands land.
#include "main/commands.hpp"

namespace qf::app {
void morvek_window_ctl(shell::Invocation call) { call.responder.reject("not available yet"); }
void morvek_open_window(shell::Invocation call) { call.responder.reject("not available yet"); }
}  // namespace qf::app
