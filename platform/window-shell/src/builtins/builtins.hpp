#pragma once
// The window shell's built-in command modules, addressed as "<module>.<command>".

#include <string_view>

#include "state.hpp"

namespace qf::shell::detail::builtins {

// Whether the key names one of the built-in modules.
bool is_builtin(std::string_view key);
// Answers a built-in command (main thread).
void run(AppState& app, Invocation& call);

// One module's commands; command is the part after the module's name and the dot.
void run_app(AppState& app, Invocation& call, std::string_view command);
void run_event(AppState& app, Invocation& call, std::string_view command);
void run_path(AppState& app, Invocation& call, std::string_view command);
void run_webview(AppState& app, Invocation& call, std::string_view command);
void run_window(AppState& app, Invocation& call, std::string_view command);
void run_resources(AppState& app, Invocation& call, std::string_view command);
void run_unsupported(AppState& app, Invocation& call, std::string_view command);

// "<key>: not offered on this platform".
std::string not_offered(const Invocation& call);
// The window a command is about: the one named by the optional `label` argument, else the
// calling window.
Result<std::shared_ptr<WindowState>> target_window(AppState& app, const Invocation& call);

}  // namespace qf::shell::detail::builtins
