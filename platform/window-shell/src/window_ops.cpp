#include "window_ops.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qf::shell::detail::ops {

namespace {
int to_pixels(double logical) {
  return static_cast<int>(std::lround(std::max(1.0, logical)));
}

struct FrameShare {
  int width = 0;
  int height = 0;
};

// What the window manager's frame adds to the inner size. Its _NET_FRAME_EXTENTS stay the same
// through a resize; the frame's and the client's sizes are not updated at one instant, so their
// difference is the fallback only.
FrameShare frame_share(WindowState& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  if (gdk == nullptr) return {};
  GdkAtom type = nullptr;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  if (gdk_property_get(gdk, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                       gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format,
                       &length, &data)) {
    std::unique_ptr<guchar, decltype(&g_free)> owned(data, &g_free);
    // Format 32 comes as C longs: left, right, top, bottom in device pixels.
    if (format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
      const auto* sides = reinterpret_cast<const long*>(data);
      const long scale = std::max(1, scale_factor(w));
      return {static_cast<int>((sides[0] + sides[1]) / scale),
              static_cast<int>((sides[2] + sides[3]) / scale)};
    }
  }
  Rect frame = outer_frame(w);
  int client_width = 0;
  int client_height = 0;
  gdk_window_get_geometry(gdk, nullptr, nullptr, &client_width, &client_height);
  return {std::max(0, frame.width - client_width), std::max(0, frame.height - client_height)};
}
}  // namespace

void show(WindowState& w) {
  gtk_widget_show_all(GTK_WIDGET(w.window));
}

void hide(WindowState& w) {
  gtk_widget_hide(GTK_WIDGET(w.window));
}

void focus(WindowState& w) {
  gtk_window_present(w.window);
  gtk_widget_grab_focus(GTK_WIDGET(w.view));
}

void maximize(WindowState& w) {
  gtk_window_maximize(w.window);
}

void unmaximize(WindowState& w) {
  gtk_window_unmaximize(w.window);
}

void set_fullscreen(WindowState& w, bool on) {
  if (on) {
    gtk_window_fullscreen(w.window);
  } else {
    gtk_window_unfullscreen(w.window);
  }
}

void set_decorations(WindowState& w, bool on) {
  gtk_window_set_decorated(w.window, on);
}

void set_size(WindowState& w, LogicalSize size) {
  // The geometry hints hold the window at its minimum: that is the size it will get.
  const LogicalSize applied{std::max(size.width, w.min_size.width),
                            std::max(size.height, w.min_size.height)};
  w.requested_size = applied;
  gtk_window_resize(w.window, to_pixels(applied.width), to_pixels(applied.height));
}

void center(WindowState& w) {
  gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
  GdkMonitor* monitor = monitor_of(w);
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // A size asked for but not yet applied by the window manager counts already.
  LogicalSize inner = w.requested_size.value_or(inner_size(w));
  const FrameShare frame = frame_share(w);
  int width = to_pixels(inner.width) + frame.width;
  int height = to_pixels(inner.height) + frame.height;
  gtk_window_move(w.window, area.x + std::max(0, (area.width - width) / 2),
                  area.y + std::max(0, (area.height - height) / 2));
}

void close(WindowState& w) {
  gtk_window_close(w.window);
}

void set_title(WindowState& w, const std::string& title) {
  gtk_window_set_title(w.window, title.c_str());
}

Result<void> navigate(WindowState& w, const std::string& url) {
  GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return std::unexpected("cannot navigate to a text that is no URL");
  g_uri_unref(parsed);
  webkit_web_view_load_uri(w.view, url.c_str());
  return {};
}

void load_html(WindowState& w, const std::string& html) {
  webkit_web_view_load_html(w.view, html.c_str(), nullptr);
}

LogicalSize inner_size(WindowState& w) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(w.window, &width, &height);
  return {static_cast<double>(width), static_cast<double>(height)};
}

Point inner_position(WindowState& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  Point p;
  if (gdk != nullptr) gdk_window_get_origin(gdk, &p.x, &p.y);
  return p;
}

Rect outer_frame(WindowState& w) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  if (gdk == nullptr) {
    LogicalSize inner = inner_size(w);
    return {0, 0, static_cast<int>(inner.width), static_cast<int>(inner.height)};
  }
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  return {frame.x, frame.y, frame.width, frame.height};
}

int scale_factor(WindowState& w) {
  return gtk_widget_get_scale_factor(GTK_WIDGET(w.window));
}

bool is_maximized(WindowState& w) {
  return gtk_window_is_maximized(w.window);
}

bool is_fullscreen(WindowState& w) {
  return (w.gdk_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool is_minimized(WindowState& w) {
  return (w.gdk_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool is_always_on_top(WindowState& w) {
  return (w.gdk_state & GDK_WINDOW_STATE_ABOVE) != 0;
}

bool is_decorated(WindowState& w) {
  return gtk_window_get_decorated(w.window);
}

bool is_visible(WindowState& w) {
  return gtk_widget_get_visible(GTK_WIDGET(w.window));
}

bool is_focused(WindowState& w) {
  return gtk_window_is_active(w.window);
}

bool is_resizable(WindowState& w) {
  return gtk_window_get_resizable(w.window);
}

bool is_closable(WindowState& w) {
  return gtk_window_get_deletable(w.window);
}

bool is_enabled(WindowState& w) {
  return gtk_widget_get_sensitive(GTK_WIDGET(w.window));
}

std::string title(WindowState& w) {
  const char* text = gtk_window_get_title(w.window);
  return text != nullptr ? text : "";
}

GdkMonitor* monitor_of(WindowState& w) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
  if (gdk != nullptr) return gdk_display_get_monitor_at_window(display, gdk);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  return primary != nullptr ? primary : gdk_display_get_monitor(display, 0);
}

}  // namespace qf::shell::detail::ops
