#pragma once
// Window operations on the GTK side, main thread only. The Window handle and the window module
// call them.

#include <string>

#include "state.hpp"

namespace qf::shell::detail::ops {

struct Point {
  int x = 0;
  int y = 0;
};
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

void show(WindowState& w);
void hide(WindowState& w);
void focus(WindowState& w);
void maximize(WindowState& w);
void unmaximize(WindowState& w);
void set_fullscreen(WindowState& w, bool on);
void set_decorations(WindowState& w, bool on);
void set_size(WindowState& w, LogicalSize size);
void center(WindowState& w);
void close(WindowState& w);
void set_title(WindowState& w, const std::string& title);
Result<void> navigate(WindowState& w, const std::string& url);
void load_html(WindowState& w, const std::string& html);

// Reads; sizes and positions in logical pixels unless named physical.
LogicalSize inner_size(WindowState& w);
Point inner_position(WindowState& w);
Rect outer_frame(WindowState& w);
int scale_factor(WindowState& w);
bool is_maximized(WindowState& w);
bool is_fullscreen(WindowState& w);
bool is_minimized(WindowState& w);
bool is_always_on_top(WindowState& w);
bool is_decorated(WindowState& w);
bool is_visible(WindowState& w);
bool is_focused(WindowState& w);
bool is_resizable(WindowState& w);
bool is_closable(WindowState& w);
bool is_enabled(WindowState& w);
std::string title(WindowState& w);

// The monitor the window is on (the primary one when it is not on screen yet).
GdkMonitor* monitor_of(WindowState& w);

}  // namespace qf::shell::detail::ops
