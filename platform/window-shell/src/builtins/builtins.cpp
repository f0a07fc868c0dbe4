/*
 * Routes a call whose key reads module.command to the function that answers for that module, and
 * rejects the call when the catalog has no such pair. The key test and the dispatch split the key
 * with the same helper, so they agree on which module it names. The command is checked against the
 * module's own list before any module function runs. Those functions can ask here for the window
 * they should act on, which is the caller's own unless the arguments name another.
 */
#include "builtins/builtins.hpp"

#include <algorithm>

#include "window_shell/args.hpp"
#include "window_shell/builtin_catalog.hpp"

namespace qf::shell::detail::builtins {

namespace {

// Splits at the first dot, so `window.a.b` gives module `window` and command `a.b`. `command` is a
// view into the text behind `key` and must not outlive it; without a dot it is left as it was.
const BuiltinModule* find_module(std::string_view key, std::string_view& command) {
  auto dot = key.find('.');
  if (dot == std::string_view::npos) return nullptr;
  std::string_view module = key.substr(0, dot);
  command = key.substr(dot + 1);
  for (const auto& entry : kBuiltinModules) {
    if (entry.name == module) return &entry;
  }
  return nullptr;
}

bool in_module(const BuiltinModule& module, std::string_view command) {
  return std::any_of(module.commands.begin(), module.commands.end(),
                     [command](const BuiltinCommand& c) { return c.name == command; });
}

}  // namespace

// Looks at the module alone: `window.nosuch` still counts as built in, and run turns it down.
bool is_builtin(std::string_view key) {
  std::string_view command;
  return find_module(key, command) != nullptr;
}

void run(AppState& app, Invocation& call) {
  std::string_view command;
  const BuiltinModule* module = find_module(call.command, command);
  if (module == nullptr || !in_module(*module, command)) {
    call.responder.reject("command " + call.command + " not found");
    return;
  }
  const std::string_view name = module->name;
  if (name == "app") return run_app(app, call, command);
  if (name == "event") return run_event(app, call, command);
  if (name == "path") return run_path(app, call, command);
  if (name == "resources") return run_resources(app, call, command);
  if (name == "webview") return run_webview(app, call, command);
  if (name == "window") return run_window(app, call, command);
  run_unsupported(app, call, command);
}

std::string not_offered(const Invocation& call) {
  return call.command + ": not offered on this platform";
}

Result<std::shared_ptr<WindowState>> target_window(AppState& app, const Invocation& call) {
  auto label = args::optional_string(call, "label");
  if (!label) return std::unexpected(label.error());
  // Two layers: the outer result fails on a bad argument, while an empty inner optional means no
  // label was given.
  if (!label->has_value()) {
    if (call.window.state() == nullptr || call.window.state()->gone) {
      return std::unexpected(window_gone_text(call.window.label()));
    }
    return call.window.state();
  }
  auto found = app.find_window(**label);
  if (!found || found->gone) return std::unexpected(window_gone_text(**label));
  return found;
}

}  // namespace qf::shell::detail::builtins
