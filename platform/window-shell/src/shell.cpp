#include <cstdio>
#include <cstdlib>

#include "gobject_ptr.hpp"
#include "invoke_key.hpp"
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
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* icon = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kIconSide,
                                              kIconSide, kIconSide * 4);
  g_bytes_unref(bytes);
  return icon;
}

}  // namespace

struct Shell::Impl {
  std::shared_ptr<detail::AppState> app = std::make_shared<detail::AppState>();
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
    detail::MainQueue::mark_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) fail_start("cannot open the display");
    auto key = detail::random_hex_128();
    if (!key) fail_start(key.error());
    auto token = detail::random_hex_128();
    if (!token) fail_start(token.error());
    state.invoke_key = std::move(*key);
    state.event_function = "__morvek_shell_event_" + *token;
    state.page_api_script = detail::page_api_script(state.invoke_key, state.event_function);
    state.icon = make_icon(state.config.default_icon_rgba);
    state.web_context =
        detail::make_web_context(state.config.package.identifier, state.config.assets);
    state.loop = g_main_loop_new(nullptr, FALSE);
  }

  ~Impl() {
    for (auto& window : app->all_windows()) {
      if (!window->gone && window->window != nullptr) {
        gtk_widget_destroy(GTK_WIDGET(window->window));
      }
    }
    app->runtime->shutdown();
    if (app->web_context != nullptr) g_object_unref(std::exchange(app->web_context, nullptr));
    if (app->icon != nullptr) g_object_unref(std::exchange(app->icon, nullptr));
    if (app->loop != nullptr) g_main_loop_unref(std::exchange(app->loop, nullptr));
  }
};

Shell::Shell(ShellConfig config) : impl_(std::make_unique<Impl>()) {
  impl_->app->config = std::move(config);
}

Shell::~Shell() = default;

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
  g_main_loop_run(state.loop);
  // From here on no message reaches the loop; waiting callers get the loop-gone text.
  state.main->close();
  state.runtime->shutdown();
  return state.exit_code;
}

}  // namespace qf::shell
