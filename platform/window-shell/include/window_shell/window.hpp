#pragma once
// A handle of one window (with its one web view), addressed by label.

#include <memory>
#include <string>

#include "window_shell/types.hpp"

namespace qf::shell {

namespace detail {
struct WindowState;
}

// Cheap to copy. Every operation may be called from any thread: on the main thread it runs at
// once, from another thread it is posted to the event loop and the caller waits for its result.
// Once the window is gone every operation fails with the shell's error text.
class Window {
 public:
  explicit Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}

  [[nodiscard]] const std::string& label() const;

  Result<void> show();
  Result<void> hide();
  Result<void> set_focus();
  Result<void> maximize();
  Result<void> unmaximize();
  Result<void> set_fullscreen(bool on);
  Result<void> set_decorations(bool on);
  Result<void> set_size(LogicalSize size);  // logical inner size
  Result<void> center();
  Result<void> close();  // the ordinary close request, as when the user closes the window
  Result<void> set_title(const std::string& title);

  Result<void> navigate(const std::string& url);
  // The last committed main-frame URL (never a provisional one).
  Result<std::string> current_url();
  // Clears every kind of website data of the web view's data manager; returns once finished.
  Result<void> clear_browsing_data();
  // Shows an HTML document given as text (no base URL).
  Result<void> load_html(const std::string& html);

  // Property reads.
  Result<LogicalSize> inner_size();
  Result<bool> is_maximized();
  Result<bool> is_fullscreen();
  Result<bool> is_decorated();
  Result<bool> is_visible();
  Result<bool> is_focused();
  Result<std::string> title();

  // Main thread only. Called for every window event until the window is destroyed.
  void on_event(std::function<void(WindowEvent)> handler);
  // Main thread only. Called on the main thread for every failed main-frame load; a handler that
  // returns true has shown its own page, so the engine's error page is suppressed.
  void on_load_failed(std::function<bool(const LoadFailure&)> handler);

  [[nodiscard]] const std::shared_ptr<detail::WindowState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::WindowState> state_;
};

}  // namespace qf::shell
