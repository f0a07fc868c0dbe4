// A window whose web process has ended (a crash, the memory limit, anything but the shell's own
// exit) loads its address again, so that it never stays blank; a process that keeps ending is
// restarted at most once per ten seconds.
#include <string>

#include "window_signals.hpp"

namespace qf::shell::detail {

namespace {

constexpr gint64 kRestartInterval = 10 * G_USEC_PER_SEC;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended";
  }
  return "ended";
}

void restart(WindowState& w) {
  w.restart_pending = false;
  w.last_restart = g_get_monotonic_time();
  webkit_web_view_load_uri(w.view, w.restart_url.c_str());
}

gboolean restart_later(gpointer data) {
  if (auto w = lock(data)) restart(*w);
  return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto w = lock(data);
  auto app = w ? w->app.lock() : nullptr;
  // The shell's own exit ends every web process: nothing to restart then.
  if (!app || !app->main->is_open() || w->restart_pending) return;
  app->log(std::string("the web process of window `") + w->label + "` " + reason_text(reason) +
           "; loading its page again");
  const gint64 now = g_get_monotonic_time();
  if (!w->last_restart || now - *w->last_restart >= kRestartInterval) {
    restart(*w);
    return;
  }
  w->restart_pending = true;
  const auto wait = static_cast<guint>((*w->last_restart + kRestartInterval - now) / 1000);
  g_timeout_add_full(G_PRIORITY_DEFAULT, wait, restart_later, new WeakWindow(w),
                     [](gpointer p) { delete static_cast<WeakWindow*>(p); });
}

}  // namespace

void connect_web_process_restart(const std::shared_ptr<WindowState>& window) {
  connect(window->view, "web-process-terminated", on_web_process_terminated, window);
}

}  // namespace qf::shell::detail
