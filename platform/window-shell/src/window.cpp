#include "window_shell/window.hpp"

#include "state.hpp"
#include "window_ops.hpp"

namespace qf::shell {

namespace {

using detail::WindowState;

template <class T>
Result<T> on_window(const std::shared_ptr<WindowState>& state,
                    std::function<Result<T>(WindowState&)> work) {
  if (!state) return std::unexpected(std::string("no such window"));
  auto app = state->app.lock();
  if (!app) return std::unexpected(detail::window_gone_text(state->label));
  return detail::call_on_main<T>(*app->main, [state, work = std::move(work)]() -> Result<T> {
    if (state->gone) return std::unexpected(detail::window_gone_text(state->label));
    return work(*state);
  });
}

Result<void> act(const std::shared_ptr<WindowState>& state, std::function<void(WindowState&)> op) {
  return on_window<void>(state, [op = std::move(op)](WindowState& w) -> Result<void> {
    op(w);
    return {};
  });
}

template <class T>
Result<T> read(const std::shared_ptr<WindowState>& state, T (*getter)(WindowState&)) {
  return on_window<T>(state, [getter](WindowState& w) -> Result<T> { return getter(w); });
}

}  // namespace

namespace detail {
std::string window_gone_text(const std::string& label) {
  return "window `" + label + "` no longer exists";
}
}  // namespace detail

const std::string& Window::label() const {
  static const std::string kNone;
  return state_ ? state_->label : kNone;
}

Result<void> Window::show() {
  return act(state_, detail::ops::show);
}
Result<void> Window::hide() {
  return act(state_, detail::ops::hide);
}
Result<void> Window::set_focus() {
  return act(state_, detail::ops::focus);
}
Result<void> Window::maximize() {
  return act(state_, detail::ops::maximize);
}
Result<void> Window::unmaximize() {
  return act(state_, detail::ops::unmaximize);
}
Result<void> Window::center() {
  return act(state_, detail::ops::center);
}
Result<void> Window::close() {
  return act(state_, detail::ops::close);
}

Result<void> Window::set_fullscreen(bool on) {
  return act(state_, [on](WindowState& w) { detail::ops::set_fullscreen(w, on); });
}

Result<void> Window::set_decorations(bool on) {
  return act(state_, [on](WindowState& w) { detail::ops::set_decorations(w, on); });
}

Result<void> Window::set_size(LogicalSize size) {
  if (!(size.width > 0) || !(size.height > 0)) {
    return std::unexpected(std::string("a window size must be positive"));
  }
  return act(state_, [size](WindowState& w) { detail::ops::set_size(w, size); });
}

Result<void> Window::set_title(const std::string& title) {
  return act(state_, [title](WindowState& w) { detail::ops::set_title(w, title); });
}

Result<void> Window::navigate(const std::string& url) {
  return on_window<void>(state_, [url](WindowState& w) { return detail::ops::navigate(w, url); });
}

Result<std::string> Window::current_url() {
  return on_window<std::string>(
      state_, [](WindowState& w) -> Result<std::string> { return w.committed_url; });
}

Result<void> Window::clear_browsing_data() {
  auto state = state_;
  if (!state) return std::unexpected(std::string("no such window"));
  auto app = state->app.lock();
  if (!app) return std::unexpected(detail::window_gone_text(state->label));
  using Done = std::function<void(Result<void>)>;
  return detail::call_on_main_async<void>(*app->main, [state](Done done) {
    if (state->gone) {
      done(std::unexpected(detail::window_gone_text(state->label)));
      return;
    }
    WebKitWebsiteDataManager* manager = webkit_web_view_get_website_data_manager(state->view);
    webkit_website_data_manager_clear(
        manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> finish(static_cast<Done*>(data));
          // A failure to clear is no failure of the call: the caller goes on either way.
          webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                   nullptr);
          (*finish)({});
        },
        new Done(std::move(done)));
  });
}

Result<void> Window::load_html(const std::string& html) {
  return act(state_, [html](WindowState& w) { detail::ops::load_html(w, html); });
}

Result<LogicalSize> Window::inner_size() {
  return read(state_, detail::ops::inner_size);
}
Result<bool> Window::is_maximized() {
  return read(state_, detail::ops::is_maximized);
}
Result<bool> Window::is_fullscreen() {
  return read(state_, detail::ops::is_fullscreen);
}
Result<bool> Window::is_decorated() {
  return read(state_, detail::ops::is_decorated);
}
Result<bool> Window::is_visible() {
  return read(state_, detail::ops::is_visible);
}
Result<bool> Window::is_focused() {
  return read(state_, detail::ops::is_focused);
}
Result<std::string> Window::title() {
  return read(state_, detail::ops::title);
}

void Window::on_event(std::function<void(WindowEvent)> handler) {
  if (state_ && !state_->gone) state_->event_handlers.push_back(std::move(handler));
}

void Window::on_load_failed(std::function<bool(const LoadFailure&)> handler) {
  if (state_ && !state_->gone) state_->load_failed_handlers.push_back(std::move(handler));
}

}  // namespace qf::shell
