// Placeholder until the self-update commands land.
#include "main/commands.hpp"

namespace qf::app {
void morvek_update_begin(shell::Invocation call) { call.responder.reject("not available yet"); }
void morvek_update_chunk(shell::Invocation call) { call.responder.reject("not available yet"); }
void morvek_update_install(shell::Invocation call) { call.responder.reject("not available yet"); }
}  // namespace qf::app
