// The webview module: the web views (one per window, labelled like it), their place in the
// window, and the developer tools toggle.
#include "builtins/builtins.hpp"
#include "window_ops.hpp"

namespace qf::shell::detail::builtins {

namespace {

void toggle_inspector(WindowState& w) {
  // Developer extras stay off until someone asks for the tools.
  WebKitSettings* settings = webkit_web_view_get_settings(w.view);
  if (!webkit_settings_get_enable_developer_extras(settings)) {
    webkit_settings_set_enable_developer_extras(settings, TRUE);
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.view);
  if (w.inspector_shown) {
    webkit_web_inspector_close(inspector);
    w.inspector_shown = false;
  } else {
    webkit_web_inspector_show(inspector);
    w.inspector_shown = true;
  }
}

}  // namespace

void run_webview(AppState& app, Invocation& call, std::string_view command) {
  auto& reply = call.responder;
  if (command == "get_all_webviews") {
    Json labels = Json::array();
    for (auto& window : app.all_windows()) {
      if (!window->gone) labels.push_back(window->label);
    }
    return reply.resolve(labels);
  }
  auto target = target_window(app, call);
  if (!target) return reply.reject(target.error());
  WindowState& w = **target;
  const int scale = ops::scale_factor(w);
  GtkAllocation area{};
  gtk_widget_get_allocation(GTK_WIDGET(w.view), &area);
  if (command == "webview_position") {
    return reply.resolve(Json{{"x", area.x * scale}, {"y", area.y * scale}});
  }
  if (command == "webview_size") {
    return reply.resolve(Json{{"width", area.width * scale}, {"height", area.height * scale}});
  }
  if (command == "internal_toggle_devtools") {
    toggle_inspector(w);
    return reply.resolve(nullptr);
  }
  reply.reject(not_offered(call));
}

}  // namespace qf::shell::detail::builtins
