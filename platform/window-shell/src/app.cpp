/*
 * Creates and finds windows, delivers events to pages, and ends the main loop. Window creation,
 * event delivery and exit are handed to the main queue as closures that hold a shared pointer to
 * the application state, so that state outlives the queued step. Window lookups read the state
 * directly and leave out windows already marked gone.
 */
#include "window_shell/app.hpp"

#include <cstdio>
#include <cstdlib>

#include "state.hpp"
#include "window_build.hpp"

namespace qf::shell {

namespace detail {
void quit_loop(AppState& app, int code) {
  // The first request fixes the exit code: exit(3) followed by exit(0) still ends with 3. Without
  // a loop, only the flag and code are recorded.
  if (!app.exit_requested) {
    app.exit_requested = true;
    app.exit_code = code;
  }
  if (app.loop) g_main_loop_quit(app.loop.get());
}

void AppState::log(const std::string& message) const {
  // The message is passed as an argument, so a percent sign in it is printed, not read as a
  // format.
  g_printerr("%s%s\n", config.names.log_prefix.c_str(), message.c_str());
}
}  // namespace detail

Result<Window> App::create_window(const WindowDescription& description) {
  auto app = state_;
  return detail::call_on_main<Window>(*app->main, [app, description]() -> Result<Window> {
    auto built = detail::build_window(app, description);
    if (!built) return std::unexpected(built.error());
    return Window(*built);
  });
}

std::optional<Window> App::window(const std::string& label) const {
  auto found = state_->find_window(label);
  // A destroyed window can still be listed, so being found is not enough.
  if (!found || found->gone.load()) return std::nullopt;
  return Window(found);
}

std::vector<Window> App::windows() const {
  std::vector<Window> out;
  for (auto& state : state_->all_windows()) {
    if (!state->gone.load()) out.emplace_back(state);
  }
  return out;
}

void App::post(std::function<Answer()> step, AnswerSink done) {
  (void)detail::run_on_main(*state_->main, [step = std::move(step), done = std::move(done)]() {
    Answer answer = step();
    if (done) done(std::move(answer));
  });
}

Result<void> App::emit(const std::string& event, const Json& payload) {
  // A bad name is refused on the calling thread, before anything is queued.
  if (!detail::is_event_name(event)) return std::unexpected("invalid event name: " + event);
  auto app = state_;
  return detail::call_on_main<void>(*app->main, [app, event, payload]() -> Result<void> {
    detail::deliver_event_to_all(*app, event, payload);
    return {};
  });
}

Result<void> App::emit_ordered(const std::string& event, const nlohmann::ordered_json& payload) {
  if (!detail::is_event_name(event)) return std::unexpected("invalid event name: " + event);
  auto app = state_;
  // The payload stays an ordered_json, which keeps its keys in insertion order; Json sorts them.
  return detail::call_on_main<void>(*app->main, [app, event, payload]() -> Result<void> {
    detail::deliver_event_to_all(*app, event, payload);
    return {};
  });
}

bool App::exit(int code) {
  auto app = state_;
  auto done = detail::call_on_main<void>(*app->main, [app, code]() -> Result<void> {
    // With the queue closed, the caller gets false and the exit code stays untouched.
    if (!app->main->is_open()) return std::unexpected(std::string(detail::kLoopGone));
    detail::quit_loop(*app, code);
    return {};
  });
  return done.has_value();
}

Runtime& App::runtime() {
  Runtime* runtime = state_->runtime.load();
  if (runtime == nullptr) {
    // A broken invariant: tasks exist only while the shell does.
    std::fputs("the desktop shell's runtime is gone\n", stderr);
    std::abort();
  }
  return *runtime;
}

const PackageInfo& App::package() const {
  return state_->config.package;
}

bool App::on_main_thread() {
  return detail::MainQueue::on_main_thread();
}

}  // namespace qf::shell
