#pragma once
// The window shell's built-in commands, addressed as "<module>.<command>": one table of their
// names, whether their module's default permission set grants them, and their handlers.

#include <span>
#include <string_view>

#include "native_window.hpp"
#include "state.hpp"

namespace qf::shell::detail::builtins {

// One built-in call, on the main thread.
struct BuiltinCall {
  AppState& app;
  const std::shared_ptr<WindowState>& window;  // the calling window
  const Invocation& call;
};

using Handler = Answer (*)(BuiltinCall& call);

struct Builtin {
  std::string_view module;
  std::string_view command;
  bool in_default_set;
  Handler handler;
};

[[nodiscard]] std::span<const Builtin> builtin_table();

// Whether the key names one of the built-in modules.
[[nodiscard]] bool is_builtin(std::string_view key);
// Answers a call of a built-in module: "not found" for a command the module does not have.
[[nodiscard]] Answer run(AppState& app, const std::shared_ptr<WindowState>& window,
                         const Invocation& call);

// "<key>: not offered on this platform".
[[nodiscard]] Answer not_offered(BuiltinCall& call);
// Acknowledges and does nothing.
[[nodiscard]] Answer nothing(BuiltinCall& call);
// The window a command is about: the one named by the optional `label` argument, else the
// calling window.
[[nodiscard]] Result<std::shared_ptr<WindowState>> target_window(BuiltinCall& call);

// Runs `read` on the target window (main thread).
template <class Read>
Answer on_target(BuiltinCall& call, Read read) {
  auto target = target_window(call);
  if (!target) return std::unexpected(target.error());
  NativeWindow native(**target);
  return read(native);
}

// A property read of the target window.
template <auto Property>
Answer window_read(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) { return Json((w.*Property)()); });
}

// The modules' handlers.
Answer app_version(BuiltinCall& call);
Answer app_name(BuiltinCall& call);
Answer app_identifier(BuiltinCall& call);
Answer app_bundle_type(BuiltinCall& call);
Answer app_shell_version(BuiltinCall& call);
Answer app_supports_multiple_windows(BuiltinCall& call);

Answer event_emit(BuiltinCall& call);
Answer event_emit_to(BuiltinCall& call);
Answer event_listen(BuiltinCall& call);
Answer event_unlisten(BuiltinCall& call);

Answer path_resolve_directory(BuiltinCall& call);
Answer path_resolve(BuiltinCall& call);
Answer path_normalize(BuiltinCall& call);
Answer path_join(BuiltinCall& call);
Answer path_dirname(BuiltinCall& call);
Answer path_extname(BuiltinCall& call);
Answer path_basename(BuiltinCall& call);
Answer path_is_absolute(BuiltinCall& call);

Answer webview_position(BuiltinCall& call);
Answer webview_size(BuiltinCall& call);
Answer webview_toggle_devtools(BuiltinCall& call);

Answer window_labels(BuiltinCall& call);
Answer window_inner_position(BuiltinCall& call);
Answer window_outer_position(BuiltinCall& call);
Answer window_inner_size(BuiltinCall& call);
Answer window_outer_size(BuiltinCall& call);
Answer window_is_minimizable(BuiltinCall& call);
Answer window_theme(BuiltinCall& call);
Answer window_current_monitor(BuiltinCall& call);
Answer window_primary_monitor(BuiltinCall& call);
Answer window_monitor_from_point(BuiltinCall& call);
Answer window_available_monitors(BuiltinCall& call);
Answer window_cursor_position(BuiltinCall& call);
Answer window_toggle_maximize(BuiltinCall& call);

}  // namespace qf::shell::detail::builtins
