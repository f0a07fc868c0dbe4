#pragma once
// A handle of one window (with its one web view), addressed by label.

#include <functional>
#include <memory>
#include <string>

#include "window_shell/types.hpp"
#include "window_shell/window_control.hpp"

namespace qf::shell {

namespace detail {
struct WindowState;
}

// Cheap to copy, usable from any thread. Once the window is gone every request fails with the
// shell's error text.
class Window final : public WindowPort {
 public:
  explicit Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}

  [[nodiscard]] const std::string& label() const override;
  // False once the window has been destroyed.
  [[nodiscard]] bool alive() const;

  void post(Step step, AnswerSink done) override;
  void post_after_clearing_data(Step step, AnswerSink done) override;

  // Runs ops in one step on the main thread and gives their result: at once on the main thread;
  // another thread waits for it.
  Result<void> apply(const std::function<Result<void>(WindowControl&)>& ops);

  // Steps of one operation each.
  Result<void> show();
  Result<void> hide();
  Result<void> set_focus();
  Result<void> maximize();
  Result<void> unmaximize();
  Result<void> set_fullscreen(bool on);
  Result<void> set_decorations(bool on);
  Result<void> set_size(LogicalSize size);
  Result<void> center();
  Result<void> close();
  Result<void> set_title(const std::string& title);
  Result<void> navigate(const std::string& url);
  Result<void> load_html(const std::string& html);
  Result<std::string> current_url();
  Result<LogicalSize> inner_size();
  Result<bool> is_maximized();
  Result<bool> is_fullscreen();
  Result<bool> is_decorated();
  Result<bool> is_visible();
  Result<bool> is_focused();
  Result<std::string> title();

  // Main thread only. Called for every window event until the window is destroyed.
  void on_event(std::function<void(WindowEvent)> handler);
  // Main thread only. Called for every failed main-frame load; a handler that returns true has
  // shown its own page in the window, so the engine's error page is suppressed.
  void on_load_failed(std::function<bool(const LoadFailure&, WindowControl&)> handler);

 private:
  friend const std::shared_ptr<detail::WindowState>& state_of(const Window& window);
  std::shared_ptr<detail::WindowState> state_;
};

}  // namespace qf::shell
