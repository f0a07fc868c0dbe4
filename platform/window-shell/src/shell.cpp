// Thread model of the window shell:
// - The main thread runs GTK, WebKit and the event loop and owns every GTK and WebKit handle,
//   the window states' fields (but `gone`), the event listeners and the page-call replies. It
//   never waits for another thread and never runs a nested loop: asynchronous GLib work goes on
//   in its completion.
// - Page calls arrive on the main thread. The shell's own commands answer there; the command
//   handler answers there or hands the call to the runtime's workers (tasks) or its blocking pool
//   (jobs that wait on the network or the credential store).
// - Other threads reach windows only through posted steps: one step per group of window
//   operations, run on the main thread; a caller may wait for a step's result, the main thread
//   never does. Answers given elsewhere are posted to the main thread.
// - Shared between threads, each under one lock or atomic: the window table, a window's `gone`
//   flag, the main queue's messages, a responder's answered flag and the runtime's queues.
// - When the loop ends: posting stops, every window is destroyed and the display flushed at once,
//   then running tasks and jobs finish, and the shell returns the exit code.
#include <cstdio>
#include <cstdlib>

#include "invoke_key.hpp"
#include "owned.hpp"
#include "page_api.hpp"
#include "state.hpp"
#include "web_context.hpp"

namespace qf::shell {

namespace {

constexpr int kIconSide = 16;
constexpr std::size_t kIconBytes = kIconSide * kIconSide * 4;

[[noreturn]] void fail_start(const std::string& text) {
  std::fprintf(stderr, "error while running morvek desktop shell: %s\n", text.c_str());
  std::fflush(stderr);
  std::abort();
}

GdkPixbuf* make_icon(std::span<const unsigned char> rgba) {
  if (rgba.size() != kIconBytes) return nullptr;
  detail::GBytesPtr bytes(g_bytes_new(rgba.data(), rgba.size()));
  return gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, kIconSide, kIconSide,
                                   kIconSide * 4);
}

void check_names(const ShellNames& names) {
  if (names.asset_scheme.empty() || names.page_global.empty() || names.message_handler.empty() ||
      names.event_prefix.empty()) {
    fail_start("the shell's names are not configured");
  }
}

}  // namespace

struct Shell::Impl {
  std::shared_ptr<detail::AppState> app = std::make_shared<detail::AppState>();
  std::unique_ptr<Runtime> runtime;
  SetupStep setup;
  bool ran = false;

  static gboolean run_setup(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->setup) return G_SOURCE_REMOVE;
    App handle(self->app);
    Result<void> result;
    try {
      result = self->setup(handle);
    } catch (const std::exception& e) {
      result = std::unexpected(std::string(e.what()));
    }
    if (!result) {
      std::fprintf(stderr, "Failed to setup app: %s\n", result.error().c_str());
      std::fflush(stderr);
      std::abort();
    }
    return G_SOURCE_REMOVE;
  }

  void start() {
    auto& state = *app;
    if (ran) fail_start("the shell has already run");
    ran = true;
    check_names(state.config.names);
    detail::MainQueue::mark_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) fail_start("cannot open the display");
    auto key = detail::random_hex_128();
    if (!key) fail_start(key.error());
    auto token = detail::random_hex_128();
    if (!token) fail_start(token.error());
    state.invoke_key = std::move(*key);
    state.event_function = state.config.names.event_prefix + *token;
    state.page_api_script =
        detail::page_api_script(state.config.names, state.invoke_key, state.event_function);
    state.icon.reset(make_icon(state.config.default_icon_rgba));
    state.web_context.reset(detail::make_web_context(state.config));
    state.loop.reset(g_main_loop_new(nullptr, FALSE));
  }

  // Every window goes now and the display shows it, before anyone waits for running work.
  void destroy_windows() {
    for (auto& window : app->all_windows()) {
      if (!window->gone.load() && window->window != nullptr) {
        gtk_widget_destroy(GTK_WIDGET(window->window));
      }
    }
    if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  }

  void stop() {
    app->main->close();
    destroy_windows();
    runtime->shutdown();
  }

  ~Impl() {
    if (ran) stop();
    app->runtime.store(nullptr);
    runtime.reset();
    // The GLib handles go on this thread, whoever holds the state last.
    app->main->release_parked();
    app->web_context.reset();
    app->icon.reset();
    app->loop.reset();
  }
};

Shell::Shell(ShellConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->runtime = std::make_unique<Runtime>(config.names.log_prefix);
  impl_->app->config = std::move(config);
  impl_->app->main->set_log_prefix(impl_->app->config.names.log_prefix);
  impl_->app->runtime.store(impl_->runtime.get());
}

Shell::~Shell() = default;

App Shell::app() const {
  return App(impl_->app);
}

void Shell::set_command_handler(CommandHandler handler) {
  impl_->app->handler = std::move(handler);
}

void Shell::set_setup(SetupStep setup) {
  impl_->setup = std::move(setup);
}

int Shell::run() {
  impl_->start();
  auto& state = *impl_->app;
  state.main->open();
  g_idle_add_full(G_PRIORITY_HIGH, &Impl::run_setup, impl_.get(), nullptr);
  g_main_loop_run(state.loop.get());
  // From here on no message reaches the loop; waiting callers get the loop-gone text.
  impl_->stop();
  return state.exit_code;
}

}  // namespace qf::shell
