#include "window_shell/window.hpp"

#include "native_window.hpp"
#include "state.hpp"
#include "website_data.hpp"

namespace qf::shell {

namespace {

using detail::WindowState;

// The window's app while both exist; the step is then run on its main thread.
std::shared_ptr<detail::AppState> app_of(const std::shared_ptr<WindowState>& state) {
  return state ? state->app.lock() : nullptr;
}

std::string gone_text(const std::shared_ptr<WindowState>& state) {
  return state ? detail::window_gone_text(state->label) : std::string("no such window");
}

// Runs the step on the main thread with the window, or answers that it is gone; hands the answer
// to done in the same step.
void run_step(WindowState& w, const WindowPort::Step& step, const AnswerSink& done) {
  Answer answer = std::unexpected(detail::window_gone_text(w.label));
  if (!w.gone.load()) {
    detail::NativeWindow native(w);
    answer = step(native);
  }
  if (done) done(std::move(answer));
}

template <class T, class Read>
Result<T> read(Window& window, Read read_value) {
  T value{};
  auto done = window.apply([&](WindowControl& w) -> Result<void> {
    value = read_value(w);
    return {};
  });
  if (!done) return std::unexpected(done.error());
  return value;
}

Result<void> act(Window& window, const std::function<void(WindowControl&)>& op) {
  return window.apply([&](WindowControl& w) -> Result<void> {
    op(w);
    return {};
  });
}

}  // namespace

namespace detail {
std::string window_gone_text(const std::string& label) {
  return "window `" + label + "` no longer exists";
}
}  // namespace detail

const std::shared_ptr<detail::WindowState>& state_of(const Window& window) {
  return window.state_;
}

const std::string& Window::label() const {
  static const std::string kNone;
  return state_ ? state_->label : kNone;
}

bool Window::alive() const {
  return state_ && !state_->gone.load();
}

void Window::post(Step step, AnswerSink done) {
  auto app = app_of(state_);
  if (!app) return;
  (void)detail::run_on_main(*app->main,
                            [state = state_, step = std::move(step), done = std::move(done)]() {
                              run_step(*state, step, done);
                            });
}

void Window::post_after_clearing_data(Step step, AnswerSink done) {
  auto app = app_of(state_);
  if (!app) return;
  (void)detail::run_on_main(
      *app->main, [state = state_, step = std::move(step), done = std::move(done)]() mutable {
        if (state->gone.load()) {
          if (done) done(std::unexpected(detail::window_gone_text(state->label)));
          return;
        }
        // The step runs in the clearing's completion: no caller on the main thread waits for it.
        detail::clear_website_data(state->view,
                                   [state, step = std::move(step), done = std::move(done)]() {
                                     run_step(*state, step, done);
                                   });
      });
}

Result<void> Window::apply(const std::function<Result<void>(WindowControl&)>& ops) {
  auto app = app_of(state_);
  if (!app) return std::unexpected(gone_text(state_));
  return detail::call_on_main<void>(*app->main, [state = state_, &ops]() -> Result<void> {
    if (state->gone.load()) return std::unexpected(detail::window_gone_text(state->label));
    detail::NativeWindow native(*state);
    return ops(native);
  });
}

Result<void> Window::show() {
  return act(*this, [](WindowControl& w) { w.show(); });
}
Result<void> Window::hide() {
  return act(*this, [](WindowControl& w) { w.hide(); });
}
Result<void> Window::set_focus() {
  return act(*this, [](WindowControl& w) { w.focus(); });
}
Result<void> Window::maximize() {
  return act(*this, [](WindowControl& w) { w.maximize(); });
}
Result<void> Window::unmaximize() {
  return act(*this, [](WindowControl& w) { w.unmaximize(); });
}
Result<void> Window::set_fullscreen(bool on) {
  return act(*this, [on](WindowControl& w) { w.set_fullscreen(on); });
}
Result<void> Window::set_decorations(bool on) {
  return act(*this, [on](WindowControl& w) { w.set_decorations(on); });
}
Result<void> Window::set_size(LogicalSize size) {
  return apply([size](WindowControl& w) { return w.set_size(size); });
}
Result<void> Window::center() {
  return act(*this, [](WindowControl& w) { w.center(); });
}
Result<void> Window::close() {
  return act(*this, [](WindowControl& w) { w.close(); });
}
Result<void> Window::set_title(const std::string& title) {
  return act(*this, [&title](WindowControl& w) { w.set_title(title); });
}
Result<void> Window::navigate(const std::string& url) {
  return apply([&url](WindowControl& w) { return w.navigate(url); });
}
Result<void> Window::load_html(const std::string& html) {
  return act(*this, [&html](WindowControl& w) { w.load_html(html); });
}
Result<std::string> Window::current_url() {
  return read<std::string>(*this, [](WindowControl& w) { return w.committed_url(); });
}
Result<LogicalSize> Window::inner_size() {
  return read<LogicalSize>(*this, [](WindowControl& w) { return w.inner_size(); });
}
Result<bool> Window::is_maximized() {
  return read<bool>(*this, [](WindowControl& w) { return w.is_maximized(); });
}
Result<bool> Window::is_fullscreen() {
  return read<bool>(*this, [](WindowControl& w) { return w.is_fullscreen(); });
}
Result<bool> Window::is_decorated() {
  return read<bool>(*this, [](WindowControl& w) { return w.is_decorated(); });
}
Result<bool> Window::is_visible() {
  return read<bool>(*this, [](WindowControl& w) { return w.is_visible(); });
}
Result<bool> Window::is_focused() {
  return read<bool>(*this, [](WindowControl& w) { return w.is_focused(); });
}
Result<std::string> Window::title() {
  return read<std::string>(*this, [](WindowControl& w) { return w.title(); });
}

void Window::on_event(std::function<void(WindowEvent)> handler) {
  if (alive()) state_->event_handlers.push_back(std::move(handler));
}

void Window::on_load_failed(std::function<bool(const LoadFailure&, WindowControl&)> handler) {
  if (alive()) state_->load_failed_handlers.push_back(std::move(handler));
}

Later on_window(std::shared_ptr<WindowPort> window, WindowPort::Step step) {
  return {[window = std::move(window), step = std::move(step)](AnswerSink done) mutable {
    window->post(std::move(step), std::move(done));
  }};
}

Later after_clearing_data(std::shared_ptr<WindowPort> window, WindowPort::Step step) {
  return {[window = std::move(window), step = std::move(step)](AnswerSink done) mutable {
    window->post_after_clearing_data(std::move(step), std::move(done));
  }};
}

}  // namespace qf::shell
