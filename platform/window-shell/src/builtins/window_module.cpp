// The window module: property reads of a window, the monitors and the cursor, and the maximise
// toggle. Sizes and positions are physical pixels (logical times the scale factor).
#include "builtins/builtins.hpp"
#include "window_ops.hpp"

namespace qf::shell::detail::builtins {

namespace {

Json monitor_json(GdkMonitor* monitor) {
  if (monitor == nullptr) return nullptr;
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model != nullptr ? Json(model) : Json(nullptr)},
              {"scale_factor", scale},
              {"position", {{"x", geometry.x * scale}, {"y", geometry.y * scale}}},
              {"size", {{"width", geometry.width * scale}, {"height", geometry.height * scale}}},
              {"work_area",
               {{"position", {{"x", work.x * scale}, {"y", work.y * scale}}},
                {"size", {{"width", work.width * scale}, {"height", work.height * scale}}}}}};
}

Json monitors(GdkDisplay* display) {
  Json list = Json::array();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
  }
  return list;
}

std::string theme_name() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  bool dark = prefer_dark || (name != nullptr && g_str_has_suffix(name, "-dark"));
  g_free(name);
  return dark ? "dark" : "light";
}

}  // namespace

void run_window(AppState& app, Invocation& call, std::string_view command) {
  auto& reply = call.responder;
  if (command == "get_all_windows") {
    Json labels = Json::array();
    for (auto& window : app.all_windows()) {
      if (!window->gone) labels.push_back(window->label);
    }
    return reply.resolve(labels);
  }
  if (command == "activity_name" || command == "scene_identifier") {
    return reply.reject(not_offered(call));
  }
  GdkDisplay* display = gdk_display_get_default();
  if (command == "available_monitors") return reply.resolve(monitors(display));
  if (command == "primary_monitor") {
    return reply.resolve(monitor_json(gdk_display_get_primary_monitor(display)));
  }
  if (command == "monitor_from_point") {
    auto x = call.args.is_object() ? call.args.value("x", Json()) : Json();
    auto y = call.args.is_object() ? call.args.value("y", Json()) : Json();
    if (!x.is_number() || !y.is_number()) {
      return reply.reject("command " + call.command + ": arguments `x` and `y` must be numbers");
    }
    return reply.resolve(monitor_json(gdk_display_get_monitor_at_point(
        display, static_cast<int>(x.get<double>()), static_cast<int>(y.get<double>()))));
  }
  if (command == "cursor_position") {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    int x = 0;
    int y = 0;
    if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
    return reply.resolve(Json{{"x", x}, {"y", y}});
  }
  if (command == "theme") return reply.resolve(theme_name());

  auto target = target_window(app, call);
  if (!target) return reply.reject(target.error());
  WindowState& w = **target;
  const int scale = ops::scale_factor(w);
  const auto size_json = [scale](double width, double height) {
    return Json{{"width", static_cast<int>(width) * scale},
                {"height", static_cast<int>(height) * scale}};
  };
  if (command == "scale_factor") return reply.resolve(scale);
  if (command == "current_monitor") return reply.resolve(monitor_json(ops::monitor_of(w)));
  if (command == "title") return reply.resolve(ops::title(w));
  if (command == "inner_size") {
    LogicalSize size = ops::inner_size(w);
    return reply.resolve(size_json(size.width, size.height));
  }
  if (command == "outer_size") {
    ops::Rect frame = ops::outer_frame(w);
    return reply.resolve(size_json(frame.width, frame.height));
  }
  if (command == "inner_position") {
    ops::Point p = ops::inner_position(w);
    return reply.resolve(Json{{"x", p.x * scale}, {"y", p.y * scale}});
  }
  if (command == "outer_position") {
    ops::Rect frame = ops::outer_frame(w);
    return reply.resolve(Json{{"x", frame.x * scale}, {"y", frame.y * scale}});
  }
  if (command == "is_fullscreen") return reply.resolve(ops::is_fullscreen(w));
  if (command == "is_minimized") return reply.resolve(ops::is_minimized(w));
  if (command == "is_maximized") return reply.resolve(ops::is_maximized(w));
  if (command == "is_focused") return reply.resolve(ops::is_focused(w));
  if (command == "is_decorated") return reply.resolve(ops::is_decorated(w));
  if (command == "is_resizable" || command == "is_maximizable") {
    return reply.resolve(ops::is_resizable(w));
  }
  if (command == "is_minimizable") return reply.resolve(true);
  if (command == "is_closable") return reply.resolve(ops::is_closable(w));
  if (command == "is_visible") return reply.resolve(ops::is_visible(w));
  if (command == "is_enabled") return reply.resolve(ops::is_enabled(w));
  if (command == "is_always_on_top") return reply.resolve(ops::is_always_on_top(w));
  if (command == "internal_toggle_maximize") {
    if (ops::is_resizable(w)) {
      if (ops::is_maximized(w)) {
        ops::unmaximize(w);
      } else {
        ops::maximize(w);
      }
    }
    return reply.resolve(nullptr);
  }
  // The changes outside the default set: no grant reaches them.
  reply.reject(not_offered(call));
}

}  // namespace qf::shell::detail::builtins
