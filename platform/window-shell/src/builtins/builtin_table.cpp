// The one table of the built-in commands. Commands outside a module's default set, and those this
// platform has no counterpart for (images, menus, tray icons, the mobile window identifiers),
// answer that they are not offered.
#include <algorithm>

#include "builtins/builtins.hpp"
#include "window_shell/args.hpp"
#include "window_shell/builtin_catalog.hpp"

namespace qf::shell::detail::builtins {

namespace {

// Each row holds the module, the command, whether the default permission set grants it, and the
// handler. The flag and the handler are independent: image.new is granted by default yet answers
// that it is not offered, and run() does not read the flag, so changing it neither enables nor
// disables a handler. Keep the rows of one module together, because builtin_modules() starts a new
// module whenever the name changes from one row to the next.
constexpr Builtin kBuiltins[] = {
    {"app", "version", true, &app_version},
    {"app", "name", true, &app_name},
    {"app", "identifier", true, &app_identifier},
    {"app", "bundle_type", true, &app_bundle_type},
    {"app", "shell_version", true, &app_shell_version},
    {"app", "supports_multiple_windows", true, &app_supports_multiple_windows},
    {"app", "register_listener", true, &nothing},
    {"app", "remove_listener", true, &nothing},
    {"app", "show", false, &not_offered},
    {"app", "hide", false, &not_offered},
    {"app", "set_theme", false, &not_offered},
    {"app", "default_window_icon", false, &not_offered},
    {"app", "fetch_data_store_identifiers", false, &not_offered},
    {"app", "remove_data_store", false, &not_offered},
    {"app", "set_dock_visibility", false, &not_offered},
    {"event", "emit", true, &event_emit},
    {"event", "emit_to", true, &event_emit_to},
    {"event", "listen", true, &event_listen},
    {"event", "unlisten", true, &event_unlisten},
    {"image", "new", true, &not_offered},
    {"image", "from_bytes", true, &not_offered},
    {"image", "from_path", true, &not_offered},
    {"image", "rgba", true, &not_offered},
    {"image", "size", true, &not_offered},
    {"menu", "new", true, &not_offered},
    {"menu", "append", true, &not_offered},
    {"menu", "prepend", true, &not_offered},
    {"menu", "insert", true, &not_offered},
    {"menu", "remove", true, &not_offered},
    {"menu", "remove_at", true, &not_offered},
    {"menu", "items", true, &not_offered},
    {"menu", "get", true, &not_offered},
    {"menu", "popup", true, &not_offered},
    {"menu", "create_default", true, &not_offered},
    {"menu", "set_as_app_menu", true, &not_offered},
    {"menu", "set_as_window_menu", true, &not_offered},
    {"menu", "text", true, &not_offered},
    {"menu", "set_text", true, &not_offered},
    {"menu", "is_enabled", true, &not_offered},
    {"menu", "set_enabled", true, &not_offered},
    {"menu", "set_accelerator", true, &not_offered},
    {"menu", "set_as_windows_menu_for_nsapp", true, &not_offered},
    {"menu", "set_as_help_menu_for_nsapp", true, &not_offered},
    {"menu", "is_checked", true, &not_offered},
    {"menu", "set_checked", true, &not_offered},
    {"menu", "set_icon", true, &not_offered},
    {"path", "resolve_directory", true, &path_resolve_directory},
    {"path", "resolve", true, &path_resolve},
    {"path", "normalize", true, &path_normalize},
    {"path", "join", true, &path_join},
    {"path", "dirname", true, &path_dirname},
    {"path", "extname", true, &path_extname},
    {"path", "basename", true, &path_basename},
    {"path", "is_absolute", true, &path_is_absolute},
    {"resources", "close", true, &nothing},
    {"tray", "new", true, &not_offered},
    {"tray", "get_by_id", true, &not_offered},
    {"tray", "remove_by_id", true, &not_offered},
    {"tray", "set_icon", true, &not_offered},
    {"tray", "set_icon_as_template", true, &not_offered},
    {"tray", "set_menu", true, &not_offered},
    {"tray", "set_title", true, &not_offered},
    {"tray", "set_tooltip", true, &not_offered},
    {"tray", "set_visible", true, &not_offered},
    {"tray", "set_temp_dir_path", true, &not_offered},
    {"tray", "set_show_menu_on_left_click", true, &not_offered},
    {"tray", "set_menu_on_left_click", true, &not_offered},
    {"webview", "get_all_webviews", true, &window_labels},
    {"webview", "webview_position", true, &webview_position},
    {"webview", "webview_size", true, &webview_size},
    {"webview", "internal_toggle_devtools", true, &webview_toggle_devtools},
    {"webview", "create_webview", false, &not_offered},
    {"webview", "create_webview_window", false, &not_offered},
    {"webview", "set_webview_size", false, &not_offered},
    {"webview", "set_webview_position", false, &not_offered},
    {"webview", "set_webview_focus", false, &not_offered},
    {"webview", "set_webview_zoom", false, &not_offered},
    {"webview", "webview_close", false, &not_offered},
    {"webview", "reparent", false, &not_offered},
    {"webview", "print", false, &not_offered},
    {"webview", "set_webview_auto_resize", false, &not_offered},
    {"webview", "webview_hide", false, &not_offered},
    {"webview", "webview_show", false, &not_offered},
    {"webview", "clear_all_browsing_data", false, &not_offered},
    {"webview", "set_webview_background_color", false, &not_offered},
    {"window", "get_all_windows", true, &window_labels},
    {"window", "scale_factor", true, &window_read<&NativeWindow::scale_factor>},
    {"window", "inner_position", true, &window_inner_position},
    {"window", "outer_position", true, &window_outer_position},
    {"window", "inner_size", true, &window_inner_size},
    {"window", "outer_size", true, &window_outer_size},
    {"window", "is_fullscreen", true, &window_read<&NativeWindow::is_fullscreen>},
    {"window", "is_minimized", true, &window_read<&NativeWindow::is_minimized>},
    {"window", "is_maximized", true, &window_read<&NativeWindow::is_maximized>},
    {"window", "is_focused", true, &window_read<&NativeWindow::is_focused>},
    {"window", "is_decorated", true, &window_read<&NativeWindow::is_decorated>},
    {"window", "is_resizable", true, &window_read<&NativeWindow::is_resizable>},
    {"window", "is_maximizable", true, &window_read<&NativeWindow::is_resizable>},
    {"window", "is_minimizable", true, &window_is_minimizable},
    {"window", "is_closable", true, &window_read<&NativeWindow::is_closable>},
    {"window", "is_visible", true, &window_read<&NativeWindow::is_visible>},
    {"window", "is_enabled", true, &window_read<&NativeWindow::is_enabled>},
    {"window", "is_always_on_top", true, &window_read<&NativeWindow::is_always_on_top>},
    {"window", "title", true, &window_read<&NativeWindow::title>},
    {"window", "theme", true, &window_theme},
    {"window", "current_monitor", true, &window_current_monitor},
    {"window", "primary_monitor", true, &window_primary_monitor},
    {"window", "monitor_from_point", true, &window_monitor_from_point},
    {"window", "available_monitors", true, &window_available_monitors},
    {"window", "cursor_position", true, &window_cursor_position},
    {"window", "activity_name", true, &not_offered},
    {"window", "scene_identifier", true, &not_offered},
    {"window", "internal_toggle_maximize", true, &window_toggle_maximize},
    {"window", "create", false, &not_offered},
    {"window", "center", false, &not_offered},
    {"window", "request_user_attention", false, &not_offered},
    {"window", "set_enabled", false, &not_offered},
    {"window", "set_resizable", false, &not_offered},
    {"window", "set_maximizable", false, &not_offered},
    {"window", "set_minimizable", false, &not_offered},
    {"window", "set_closable", false, &not_offered},
    {"window", "set_title", false, &not_offered},
    {"window", "maximize", false, &not_offered},
    {"window", "unmaximize", false, &not_offered},
    {"window", "minimize", false, &not_offered},
    {"window", "unminimize", false, &not_offered},
    {"window", "show", false, &not_offered},
    {"window", "hide", false, &not_offered},
    {"window", "close", false, &not_offered},
    {"window", "destroy", false, &not_offered},
    {"window", "set_decorations", false, &not_offered},
    {"window", "set_shadow", false, &not_offered},
    {"window", "set_effects", false, &not_offered},
    {"window", "set_always_on_top", false, &not_offered},
    {"window", "set_always_on_bottom", false, &not_offered},
    {"window", "set_content_protected", false, &not_offered},
    {"window", "set_size", false, &not_offered},
    {"window", "set_min_size", false, &not_offered},
    {"window", "set_max_size", false, &not_offered},
    {"window", "set_size_constraints", false, &not_offered},
    {"window", "set_position", false, &not_offered},
    {"window", "set_fullscreen", false, &not_offered},
    {"window", "set_simple_fullscreen", false, &not_offered},
    {"window", "set_focus", false, &not_offered},
    {"window", "set_focusable", false, &not_offered},
    {"window", "set_skip_taskbar", false, &not_offered},
    {"window", "set_cursor_grab", false, &not_offered},
    {"window", "set_cursor_visible", false, &not_offered},
    {"window", "set_cursor_icon", false, &not_offered},
    {"window", "set_cursor_position", false, &not_offered},
    {"window", "set_ignore_cursor_events", false, &not_offered},
    {"window", "start_dragging", false, &not_offered},
    {"window", "start_resize_dragging", false, &not_offered},
    {"window", "set_progress_bar", false, &not_offered},
    {"window", "set_badge_count", false, &not_offered},
    {"window", "set_overlay_icon", false, &not_offered},
    {"window", "set_badge_label", false, &not_offered},
    {"window", "set_icon", false, &not_offered},
    {"window", "set_visible_on_all_workspaces", false, &not_offered},
    {"window", "set_background_color", false, &not_offered},
    {"window", "set_title_bar_style", false, &not_offered},
    {"window", "set_theme", false, &not_offered},
    {"window", "toggle_maximize", false, &not_offered},
};

// Gives the part before the first dot as a view into key, so the result must not outlive the key's
// text. "window.title" gives "window", and "app.a.b" gives "app".
std::string_view module_of(std::string_view key) {
  const auto dot = key.find('.');
  // A key without a dot gives an empty module, the same as a key that starts with one. No row has
  // an empty module name, so callers can treat empty as no match.
  return dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
}

}  // namespace

// The span refers to the static array, so it stays valid for the whole run of the program and
// callers need no copy.
std::span<const Builtin> builtin_table() {
  return kBuiltins;
}

// Tests the module only, not the command: "window.bogus" counts as built-in although no row has
// it, and run() then answers that it was not found. A new module is recognised as soon as its
// first row is in the table.
bool is_builtin(std::string_view key) {
  const std::string_view module = module_of(key);
  // The empty check settles keys without a module, such as "ping", before the table is searched.
  return !module.empty() && std::any_of(std::begin(kBuiltins), std::end(kBuiltins),
                                        [module](const Builtin& b) { return b.module == module; });
}

// Splits the key, finds its row and calls the handler on the current thread, returning the
// handler's answer unchanged. Permission is not checked here, so a caller must have settled that
// before the call.
Answer run(AppState& app, const std::shared_ptr<WindowState>& window, const Invocation& call) {
  const std::string_view key = call.command;
  const std::string_view module = module_of(key);
  // Skips the module and its dot: for "window.title" the module has 6 characters, so the command
  // starts at 7 and is "title". The minimum matters for an empty key, where substr(1) would throw
  // std::out_of_range. A key without a dot loses its first character here, which does no harm
  // because its empty module matches no row.
  const std::string_view command = key.substr(std::min(key.size(), module.size() + 1));
  // The first matching row wins, so a second row with the same module and command would never be
  // reached.
  for (const auto& builtin : kBuiltins) {
    if (builtin.module == module && builtin.command == command) {
      // The context is a local that ends when the handler returns, so a handler must not keep a
      // reference to it for later work.
      BuiltinCall context{app, window, call};
      return builtin.handler(context);
    }
  }
  // Reached for an unknown module as well as for an unknown command of a known module. Commands
  // that have a row but no counterpart get the different text of not_offered().
  return std::unexpected("command " + call.command + " not found");
}

// Rejects the page's promise with the full key in front, for example "window.close: not offered on
// this platform". Listing such commands in the table keeps them in the catalog and apart from
// misspelt names.
Answer not_offered(BuiltinCall& call) {
  return std::unexpected(call.call.command + ": not offered on this platform");
}

// For commands that only need to be acknowledged, such as app.register_listener and
// resources.close. It reads no arguments, so malformed ones are accepted too.
Answer nothing(BuiltinCall&) {
  // Becomes a JSON null inside a successful answer, so the page's promise resolves rather than
  // rejects.
  return nullptr;
}

// Picks the window a command works on: the one named by the optional "label" argument, or else the
// calling window. Success means the window was not marked gone at the time of the check, and the
// returned shared pointer keeps its state object alive, not the window itself.
Result<std::shared_ptr<WindowState>> target_window(BuiltinCall& call) {
  auto label = args::optional_string(call.call, "label");
  // A label of another type, such as 7, is an error and does not fall back to the calling window.
  if (!label) return std::unexpected(label.error());
  // Missing and null both select the caller. An empty string is a label like any other and is
  // looked up below.
  if (!label->has_value()) {
    // The calling window can be destroyed while its call is still on the way, and its state object
    // survives that through the shared pointer, so the flag has to be read here as well.
    if (call.window->gone.load()) return std::unexpected(window_gone_text(call.window->label));
    return call.window;
  }
  auto found = call.app.find_window(**label);
  // An unknown label and a destroyed window give the same text, so the page cannot tell the two
  // apart.
  if (!found || found->gone.load()) return std::unexpected(window_gone_text(**label));
  return found;
}

}  // namespace qf::shell::detail::builtins

namespace qf::shell {

// Regroups the flat command table by module, leaving out the handlers, so the catalog cannot drift
// from what run() dispatches.
const std::vector<BuiltinModule>& builtin_modules() {
  // Built on the first call and kept until the program ends. The language makes this
  // initialisation thread-safe, so concurrent first callers get the same finished list, and the
  // returned reference stays valid.
  static const std::vector<BuiltinModule> modules = [] {
    std::vector<BuiltinModule> out;
    for (const auto& builtin : detail::builtins::builtin_table()) {
      // Compares with the last module only. The row app.version opens "app", the later app rows
      // join it, and event.emit opens "event". An app row placed after the event rows would open a
      // second "app" entry. The empty test must come first, because back() on an empty vector is
      // undefined.
      if (out.empty() || out.back().name != builtin.module) out.push_back({builtin.module, {}});
      // The row just handled has made sure that the last module is its own, so back() is the right
      // place to append, and commands keep their table order.
      out.back().commands.push_back({builtin.command, builtin.in_default_set});
    }
    return out;
  }();
  return modules;
}

}  // namespace qf::shell
