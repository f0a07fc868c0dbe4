#pragma once
// The window shell's built-in command modules: every command with whether the module's default
// permission set grants it. Keys are "<module>.<command>".

#include <array>
#include <span>
#include <string_view>

namespace qf::shell {

struct BuiltinCommand {
  std::string_view name;
  bool in_default_set;
};

struct BuiltinModule {
  std::string_view name;
  std::span<const BuiltinCommand> commands;
};

namespace catalog {
inline constexpr BuiltinCommand kApp[] = {
    {"version", true},
    {"name", true},
    {"identifier", true},
    {"bundle_type", true},
    {"shell_version", true},
    {"supports_multiple_windows", true},
    {"register_listener", true},
    {"remove_listener", true},
    {"show", false},
    {"hide", false},
    {"set_theme", false},
    {"default_window_icon", false},
    {"fetch_data_store_identifiers", false},
    {"remove_data_store", false},
    {"set_dock_visibility", false},
};
inline constexpr BuiltinCommand kEvent[] = {
    {"emit", true}, {"emit_to", true}, {"listen", true}, {"unlisten", true}};
inline constexpr BuiltinCommand kImage[] = {
    {"new", true}, {"from_bytes", true}, {"from_path", true}, {"rgba", true}, {"size", true}};
inline constexpr BuiltinCommand kMenu[] = {
    {"new", true},
    {"append", true},
    {"prepend", true},
    {"insert", true},
    {"remove", true},
    {"remove_at", true},
    {"items", true},
    {"get", true},
    {"popup", true},
    {"create_default", true},
    {"set_as_app_menu", true},
    {"set_as_window_menu", true},
    {"text", true},
    {"set_text", true},
    {"is_enabled", true},
    {"set_enabled", true},
    {"set_accelerator", true},
    {"set_as_windows_menu_for_nsapp", true},
    {"set_as_help_menu_for_nsapp", true},
    {"is_checked", true},
    {"set_checked", true},
    {"set_icon", true},
};
inline constexpr BuiltinCommand kPath[] = {
    {"resolve_directory", true}, {"resolve", true}, {"normalize", true}, {"join", true},
    {"dirname", true},           {"extname", true}, {"basename", true},  {"is_absolute", true}};
inline constexpr BuiltinCommand kResources[] = {{"close", true}};
inline constexpr BuiltinCommand kTray[] = {
    {"new", true},
    {"get_by_id", true},
    {"remove_by_id", true},
    {"set_icon", true},
    {"set_icon_as_template", true},
    {"set_menu", true},
    {"set_title", true},
    {"set_tooltip", true},
    {"set_visible", true},
    {"set_temp_dir_path", true},
    {"set_show_menu_on_left_click", true},
    {"set_menu_on_left_click", true},
};
inline constexpr BuiltinCommand kWebview[] = {
    {"get_all_webviews", true},
    {"webview_position", true},
    {"webview_size", true},
    {"internal_toggle_devtools", true},
    {"create_webview", false},
    {"create_webview_window", false},
    {"set_webview_size", false},
    {"set_webview_position", false},
    {"set_webview_focus", false},
    {"set_webview_zoom", false},
    {"webview_close", false},
    {"reparent", false},
    {"print", false},
    {"set_webview_auto_resize", false},
    {"webview_hide", false},
    {"webview_show", false},
    {"clear_all_browsing_data", false},
    {"set_webview_background_color", false},
};
inline constexpr BuiltinCommand kWindow[] = {
    // Property reads and the maximise toggle: the default set.
    {"get_all_windows", true},
    {"scale_factor", true},
    {"inner_position", true},
    {"outer_position", true},
    {"inner_size", true},
    {"outer_size", true},
    {"is_fullscreen", true},
    {"is_minimized", true},
    {"is_maximized", true},
    {"is_focused", true},
    {"is_decorated", true},
    {"is_resizable", true},
    {"is_maximizable", true},
    {"is_minimizable", true},
    {"is_closable", true},
    {"is_visible", true},
    {"is_enabled", true},
    {"is_always_on_top", true},
    {"title", true},
    {"theme", true},
    {"current_monitor", true},
    {"primary_monitor", true},
    {"monitor_from_point", true},
    {"available_monitors", true},
    {"cursor_position", true},
    {"activity_name", true},
    {"scene_identifier", true},
    {"internal_toggle_maximize", true},
    // Changes: outside the default set, so no page may call them.
    {"create", false},
    {"center", false},
    {"request_user_attention", false},
    {"set_enabled", false},
    {"set_resizable", false},
    {"set_maximizable", false},
    {"set_minimizable", false},
    {"set_closable", false},
    {"set_title", false},
    {"maximize", false},
    {"unmaximize", false},
    {"minimize", false},
    {"unminimize", false},
    {"show", false},
    {"hide", false},
    {"close", false},
    {"destroy", false},
    {"set_decorations", false},
    {"set_shadow", false},
    {"set_effects", false},
    {"set_always_on_top", false},
    {"set_always_on_bottom", false},
    {"set_content_protected", false},
    {"set_size", false},
    {"set_min_size", false},
    {"set_max_size", false},
    {"set_size_constraints", false},
    {"set_position", false},
    {"set_fullscreen", false},
    {"set_simple_fullscreen", false},
    {"set_focus", false},
    {"set_focusable", false},
    {"set_skip_taskbar", false},
    {"set_cursor_grab", false},
    {"set_cursor_visible", false},
    {"set_cursor_icon", false},
    {"set_cursor_position", false},
    {"set_ignore_cursor_events", false},
    {"start_dragging", false},
    {"start_resize_dragging", false},
    {"set_progress_bar", false},
    {"set_badge_count", false},
    {"set_overlay_icon", false},
    {"set_badge_label", false},
    {"set_icon", false},
    {"set_visible_on_all_workspaces", false},
    {"set_background_color", false},
    {"set_title_bar_style", false},
    {"set_theme", false},
    {"toggle_maximize", false},
};
}  // namespace catalog

inline constexpr std::array<BuiltinModule, 9> kBuiltinModules = {{
    {"app", catalog::kApp},
    {"event", catalog::kEvent},
    {"image", catalog::kImage},
    {"menu", catalog::kMenu},
    {"path", catalog::kPath},
    {"resources", catalog::kResources},
    {"tray", catalog::kTray},
    {"webview", catalog::kWebview},
    {"window", catalog::kWindow},
}};

}  // namespace qf::shell
