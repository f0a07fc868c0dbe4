/*
 * Carries out window operations on the GTK window and web view held in w_. Sizes come in as
 * logical doubles and are rounded for GTK, while state queries ask GTK or read the state bits kept
 * in w_. set_size records the size it asked for, and center uses that record, so centring right
 * after a resize works with the new size.
 */
#include "native_window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "url/url.hpp"

namespace qf::shell::detail {

namespace {
int to_pixels(double logical) {
  return static_cast<int>(std::lround(std::max(1.0, logical)));
}
}  // namespace

// What the window manager's frame adds to the inner size. Its _NET_FRAME_EXTENTS stay the same
// through a resize; the frame's and the client's sizes are not updated at one instant, so their
// difference is the fallback only.
NativeWindow::FrameShare NativeWindow::frame_share() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w_.window));
  // Before the window is realized it has no frame to measure.
  if (gdk == nullptr) return {};
  GdkAtom type = nullptr;
  gint format = 0;
  gint length = 0;
  guchar* data = nullptr;
  if (gdk_property_get(gdk, gdk_atom_intern_static_string("_NET_FRAME_EXTENTS"),
                       gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE, &type, &format,
                       &length, &data)) {
    // Takes ownership at once, so the data is freed also when the format or length check fails.
    const Owned<guchar, &g_free> owned(data);
    // Format 32 comes as C longs: left, right, top, bottom in device pixels.
    if (format == 32 && length >= static_cast<gint>(4 * sizeof(long))) {
      const auto* sides = reinterpret_cast<const long*>(data);
      // GTK sizes are in logical units, so device pixels are divided by the scale: sides 2, 2, 56,
      // 2 at scale 2 give a share of 2 by 29.
      const long scale = std::max(1, scale_factor());
      return {static_cast<int>((sides[0] + sides[1]) / scale),
              static_cast<int>((sides[2] + sides[3]) / scale)};
    }
  }
  Rect frame = outer_frame();
  int client_width = 0;
  int client_height = 0;
  gdk_window_get_geometry(gdk, nullptr, nullptr, &client_width, &client_height);
  // The two sizes may be from different moments, so a negative difference counts as no frame.
  return {std::max(0, frame.width - client_width), std::max(0, frame.height - client_height)};
}

// Shows the child widgets too, not just the toplevel.
void NativeWindow::show() {
  gtk_widget_show_all(GTK_WIDGET(w_.window));
}

void NativeWindow::hide() {
  gtk_widget_hide(GTK_WIDGET(w_.window));
}

// Raises the window first, then puts the keyboard focus on the page rather than on the window
// alone.
void NativeWindow::focus() {
  gtk_window_present(w_.window);
  gtk_widget_grab_focus(GTK_WIDGET(w_.view));
}

void NativeWindow::maximize() {
  gtk_window_maximize(w_.window);
}

void NativeWindow::unmaximize() {
  gtk_window_unmaximize(w_.window);
}

void NativeWindow::set_fullscreen(bool on) {
  if (on) {
    gtk_window_fullscreen(w_.window);
  } else {
    gtk_window_unfullscreen(w_.window);
  }
}

void NativeWindow::set_decorations(bool on) {
  gtk_window_set_decorated(w_.window, on);
}

Result<void> NativeWindow::set_size(LogicalSize size) {
  // Written as a negated comparison so that NaN is refused as well.
  if (!(size.width > 0) || !(size.height > 0)) {
    return std::unexpected(std::string("a window size must be positive"));
  }
  // The geometry hints hold the window at its minimum: that is the size it will get.
  const LogicalSize applied{std::max(size.width, w_.min_size.width),
                            std::max(size.height, w_.min_size.height)};
  w_.requested_size = applied;
  gtk_window_resize(w_.window, to_pixels(applied.width), to_pixels(applied.height));
  return {};
}

void NativeWindow::center() {
  // The position hint serves a window that is not mapped yet; the explicit move below places it
  // within the monitor's work area.
  gtk_window_set_position(w_.window, GTK_WIN_POS_CENTER);
  GdkMonitor* monitor = this->monitor();
  if (monitor == nullptr) return;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // A size asked for but not yet applied by the window manager counts already.
  LogicalSize inner = w_.requested_size.value_or(inner_size());
  const FrameShare frame = frame_share();
  int width = to_pixels(inner.width) + frame.width;
  int height = to_pixels(inner.height) + frame.height;
  // An 800 wide window with a frame share of 2 in a 1920 wide area starts (1920 - 802) / 2 = 559
  // from its left edge. A window larger than the area starts at the area's corner, so its title
  // bar stays reachable.
  gtk_window_move(w_.window, area.x + std::max(0, (area.width - width) / 2),
                  area.y + std::max(0, (area.height - height) / 2));
}

// Asks as the close button would: GTK sends a delete event, whose handler can still keep the
// window open.
void NativeWindow::close() {
  gtk_window_close(w_.window);
}

void NativeWindow::set_title(const std::string& title) {
  gtk_window_set_title(w_.window, title.c_str());
}

Result<void> NativeWindow::navigate(const std::string& url) {
  const auto parsed = url::parse(url);
  if (!parsed) return std::unexpected(std::string("cannot navigate to a text that is no URL"));
  // Loads the parser's serialised form, not the caller's text, so what was checked is what is
  // loaded.
  webkit_web_view_load_uri(w_.view, parsed->href().c_str());
  return {};
}

std::string NativeWindow::committed_url() {
  return w_.committed_url();
}

void NativeWindow::toggle_inspector() {
  // Developer extras stay off until someone asks for the tools.
  WebKitSettings* settings = webkit_web_view_get_settings(w_.view);
  if (!webkit_settings_get_enable_developer_extras(settings)) {
    webkit_settings_set_enable_developer_extras(settings, TRUE);
  }
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(w_.view);
  // The flag in w_ decides the direction and is flipped on each call, so it has to follow the
  // inspector's real state.
  if (w_.inspector_shown) {
    webkit_web_inspector_close(inspector);
  } else {
    webkit_web_inspector_show(inspector);
  }
  w_.inspector_shown = !w_.inspector_shown;
}

void NativeWindow::load_html(const std::string& html) {
  // Without a base URI the document's address is about:blank, and relative links in the HTML have
  // nothing to resolve against.
  webkit_web_view_load_html(w_.view, html.c_str(), nullptr);
}

// GTK reports the size without the window manager's frame, in logical units.
LogicalSize NativeWindow::inner_size() {
  int width = 0;
  int height = 0;
  gtk_window_get_size(w_.window, &width, &height);
  return {static_cast<double>(width), static_cast<double>(height)};
}

NativeWindow::Point NativeWindow::inner_position() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w_.window));
  Point p;
  // Root-window coordinates of the client area; without a GDK window the default Point is
  // returned.
  if (gdk != nullptr) gdk_window_get_origin(gdk, &p.x, &p.y);
  return p;
}

NativeWindow::Rect NativeWindow::outer_frame() {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w_.window));
  // No frame exists before realization, so the inner size at position 0, 0 stands in.
  if (gdk == nullptr) {
    LogicalSize inner = inner_size();
    return {0, 0, static_cast<int>(inner.width), static_cast<int>(inner.height)};
  }
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  return {frame.x, frame.y, frame.width, frame.height};
}

int NativeWindow::scale_factor() {
  return gtk_widget_get_scale_factor(GTK_WIDGET(w_.window));
}

bool NativeWindow::is_maximized() {
  return gtk_window_is_maximized(w_.window);
}

// This and the minimized and always-on-top queries test the last window state stored in w_, so
// they change only when that field is updated, not when a request is made.
bool NativeWindow::is_fullscreen() {
  return (w_.gdk_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}

bool NativeWindow::is_minimized() {
  return (w_.gdk_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

bool NativeWindow::is_always_on_top() {
  return (w_.gdk_state & GDK_WINDOW_STATE_ABOVE) != 0;
}

bool NativeWindow::is_decorated() {
  return gtk_window_get_decorated(w_.window);
}

// Reports the widget's own visible flag; a minimized or covered window still counts as visible.
bool NativeWindow::is_visible() {
  return gtk_widget_get_visible(GTK_WIDGET(w_.window));
}

bool NativeWindow::is_focused() {
  return gtk_window_is_active(w_.window);
}

bool NativeWindow::is_resizable() {
  return gtk_window_get_resizable(w_.window);
}

bool NativeWindow::is_closable() {
  return gtk_window_get_deletable(w_.window);
}

// Looks at the window's own sensitivity flag.
bool NativeWindow::is_enabled() {
  return gtk_widget_get_sensitive(GTK_WIDGET(w_.window));
}

std::string NativeWindow::title() {
  const char* text = gtk_window_get_title(w_.window);
  // GTK returns null for a window without a title, which must not reach std::string.
  return text != nullptr ? text : "";
}

// Uses the monitor the window is on; before realization the primary one, else the first. The
// result can be null when the display has no monitor, which callers must check as center does.
GdkMonitor* NativeWindow::monitor() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w_.window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w_.window));
  if (gdk != nullptr) return gdk_display_get_monitor_at_window(display, gdk);
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  return primary != nullptr ? primary : gdk_display_get_monitor(display, 0);
}

}  // namespace qf::shell::detail
