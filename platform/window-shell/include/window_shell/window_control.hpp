#pragma once
// One window and its web view within one step on the main thread, and the port through which code
// on any thread asks for such steps.

#include <functional>
#include <string>

#include "window_shell/types.hpp"

namespace qf::shell {

// Operations take effect at once, in the order they are called. Sizes are logical pixels.
class WindowControl {
 public:
  virtual ~WindowControl() = default;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_decorations(bool on) = 0;
  // The inner size; fails for a side that is not positive.
  virtual Result<void> set_size(LogicalSize size) = 0;
  virtual void center() = 0;
  // The ordinary close request, as when the user closes the window.
  virtual void close() = 0;
  virtual void set_title(const std::string& title) = 0;
  // Fails for a text that the URL parser does not read as an address.
  virtual Result<void> navigate(const std::string& url) = 0;
  // Shows an HTML document given as text (no base URL).
  virtual void load_html(const std::string& html) = 0;

  [[nodiscard]] virtual LogicalSize inner_size() = 0;
  [[nodiscard]] virtual bool is_maximized() = 0;
  [[nodiscard]] virtual bool is_fullscreen() = 0;
  [[nodiscard]] virtual bool is_decorated() = 0;
  [[nodiscard]] virtual bool is_visible() = 0;
  [[nodiscard]] virtual bool is_focused() = 0;
  [[nodiscard]] virtual std::string title() = 0;
  // The last committed main-frame URL (never a provisional one).
  [[nodiscard]] virtual std::string committed_url() = 0;
};

// A window as code on any thread reaches it. Each request is one step on the main thread: on the
// main thread it runs at once, from another thread it is queued and never waited for. The step's
// answer (or the shell's text for a window that is gone) goes to `done` on the main thread right
// after the step; once the event loop has ended neither runs.
class WindowPort {
 public:
  using Step = std::function<Answer(WindowControl&)>;

  virtual ~WindowPort() = default;
  [[nodiscard]] virtual const std::string& label() const = 0;
  virtual void post(Step step, AnswerSink done) = 0;
  // The same, once every kind of website data of the window's web view has been cleared; a
  // failure to clear is ignored.
  virtual void post_after_clearing_data(Step step, AnswerSink done) = 0;
};

}  // namespace qf::shell
