// The window module: property reads of a window, the monitors and the cursor, and the maximise
// toggle. Sizes and positions are physical pixels (logical times the scale factor).
#include "builtins/builtins.hpp"
#include "native_window.hpp"

namespace qf::shell::detail::builtins {

namespace {

Json monitor_json(GdkMonitor* monitor) {
  // GDK answers null where there is no such monitor, for example when none is set as primary.
  // Passing that on as JSON null lets callers hand over the pointer unchecked.
  if (monitor == nullptr) return nullptr;
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  // GDK reports both rectangles in logical units, and one whole-number factor per monitor converts
  // them: 1920 by 1080 at factor 2 is given as 3840 by 2160. The work area is the geometry less
  // the space that panels and docks reserve.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // The model can be null, and building a JSON text from a null pointer is not allowed, so that
  // case is chosen by hand.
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

// Answers "dark" if the application asks for dark themes or the theme's name ends in `-dark`, as
// `Adwaita-dark` does; otherwise "light". The ending is compared with case.
std::string theme_name() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // g_object_get hands out a copy of the text, which the caller must free. The owner can be made
  // only after that call has filled in `name`, and `name` stays readable until the function
  // returns.
  const GCharPtr owned(name);
  bool dark = prefer_dark || (name != nullptr && g_str_has_suffix(name, "-dark"));
  return dark ? "dark" : "light";
}

// Drops the fraction before scaling, so the result is a whole multiple of the factor: a width of
// 800.7 at factor 2 gives 1600, not 1601.
Json physical_size(NativeWindow& w, double width, double height) {
  const int scale = w.scale_factor();
  return Json{{"width", static_cast<int>(width) * scale},
              {"height", static_cast<int>(height) * scale}};
}

}  // namespace

// Every window's label, which is also its web view's.
Answer window_labels(BuiltinCall& call) {
  Json labels = Json::array();
  for (auto& window : call.app.all_windows()) {
    // A window marked gone can still be in the list, so it is skipped here, in line with
    // target_window, which refuses such a window.
    if (!window->gone.load()) labels.push_back(window->label);
  }
  return labels;
}

Answer window_available_monitors(BuiltinCall&) {
  return monitors(gdk_display_get_default());
}

Answer window_primary_monitor(BuiltinCall&) {
  return monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default()));
}

Answer window_monitor_from_point(BuiltinCall& call) {
  const Json& arguments = call.call.args;
  // Arguments that are not an object, and missing keys, both become null here, so the single
  // number check below covers every bad form.
  auto x = arguments.is_object() ? arguments.value("x", Json()) : Json();
  auto y = arguments.is_object() ? arguments.value("y", Json()) : Json();
  if (!x.is_number() || !y.is_number()) {
    return std::unexpected("command " + call.call.command +
                           ": arguments `x` and `y` must be numbers");
  }
  // Fractions are cut toward zero, as GDK takes whole coordinates. For a point outside all
  // monitors GDK picks a nearby one.
  return monitor_json(gdk_display_get_monitor_at_point(gdk_display_get_default(),
                                                       static_cast<int>(x.get<double>()),
                                                       static_cast<int>(y.get<double>())));
}

Answer window_cursor_position(BuiltinCall&) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  int x = 0;
  int y = 0;
  // Without a seat or a pointer device x and y keep their zeros, so the page gets 0, 0 and not an
  // error.
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &x, &y);
  return Json{{"x", x}, {"y", y}};
}

Answer window_theme(BuiltinCall&) {
  return theme_name();
}

Answer window_current_monitor(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) { return monitor_json(w.monitor()); });
}

Answer window_inner_size(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) {
    const LogicalSize size = w.inner_size();
    return physical_size(w, size.width, size.height);
  });
}

Answer window_outer_size(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) {
    // Size and position of the outer window come from the same frame rectangle;
    // window_outer_position reads its other half.
    const NativeWindow::Rect frame = w.outer_frame();
    return physical_size(w, frame.width, frame.height);
  });
}

Answer window_inner_position(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) {
    const NativeWindow::Point p = w.inner_position();
    const int scale = w.scale_factor();
    return Json{{"x", p.x * scale}, {"y", p.y * scale}};
  });
}

Answer window_outer_position(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) {
    const NativeWindow::Rect frame = w.outer_frame();
    const int scale = w.scale_factor();
    return Json{{"x", frame.x * scale}, {"y", frame.y * scale}};
  });
}

Answer window_is_minimizable(BuiltinCall& call) {
  // The answer is constant, but going through on_target still makes a bad label or a window that
  // is gone an error.
  return on_target(call, [](NativeWindow&) { return Json(true); });
}

Answer window_toggle_maximize(BuiltinCall& call) {
  return on_target(call, [](NativeWindow& w) {
    // A window that cannot be resized is left as it is, and the page gets the same null as after a
    // real toggle.
    if (w.is_resizable()) {
      if (w.is_maximized()) {
        w.unmaximize();
      } else {
        w.maximize();
      }
    }
    return Json(nullptr);
  });
}

}  // namespace qf::shell::detail::builtins
