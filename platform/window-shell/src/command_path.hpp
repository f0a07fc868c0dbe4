#pragma once
// Page calls: the script message handler of each web view, the invoke-key check, the permission
// check and the routing to the built-in modules or the command handler.

#include <memory>

#include "state.hpp"

namespace qf::shell::detail {

// Registers the page-call channel, the script message handler of that name, on the window's user
// content manager (main thread).
void connect_command_path(const std::shared_ptr<WindowState>& window, const std::string& handler);

// The window's document has gone (a new one, or the window itself): releases the replies of
// the calls it dropped and says how many followed the first (main thread).
void end_document_calls(WindowState& window);

// Checks and routes one call of the window that carries the invoke key (main thread).
void route_call(AppState& app, const std::shared_ptr<WindowState>& window, Invocation& call);

}  // namespace qf::shell::detail
