#pragma once
// The GTK and WebKit side of one window, main thread only: the operations of a step, and the
// reads of the built-in window and webview modules.

#include <string>

#include "state.hpp"
#include "window_shell/window_control.hpp"

namespace qf::shell::detail {

class NativeWindow final : public WindowControl {
 public:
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

  explicit NativeWindow(WindowState& w) : w_(w) {}

  void show() override;
  void hide() override;
  void focus() override;
  void maximize() override;
  void unmaximize() override;
  void set_fullscreen(bool on) override;
  void set_decorations(bool on) override;
  Result<void> set_size(LogicalSize size) override;
  void center() override;
  void close() override;
  void set_title(const std::string& title) override;
  Result<void> navigate(const std::string& url) override;
  void load_html(const std::string& html) override;

  LogicalSize inner_size() override;
  bool is_maximized() override;
  bool is_fullscreen() override;
  bool is_decorated() override;
  bool is_visible() override;
  bool is_focused() override;
  std::string title() override;
  std::string committed_url() override;

  // Sizes and positions in logical pixels unless named physical.
  Point inner_position();
  Rect outer_frame();
  int scale_factor();
  bool is_minimized();
  bool is_always_on_top();
  bool is_resizable();
  bool is_closable();
  bool is_enabled();
  // The monitor the window is on (the primary one when it is not on screen yet).
  GdkMonitor* monitor();
  void toggle_inspector();

  [[nodiscard]] WindowState& state() { return w_; }

 private:
  struct FrameShare {
    int width = 0;
    int height = 0;
  };
  FrameShare frame_share();

  WindowState& w_;
};

}  // namespace qf::shell::detail
