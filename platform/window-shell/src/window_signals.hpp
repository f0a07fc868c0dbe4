#pragma once
// Signal handlers of a window's GTK and WebKit objects: each holds the window weakly, so that
// the widgets and the window's state do not own each other.

#include <glib-object.h>

#include <memory>

#include "state.hpp"

namespace qf::shell::detail {

using WeakWindow = std::weak_ptr<WindowState>;

// The window of a handler's data, while it exists.
inline std::shared_ptr<WindowState> lock(gpointer data) {
  auto window = static_cast<WeakWindow*>(data)->lock();
  return window && !window->gone.load() ? window : nullptr;
}

template <class Callback>
void connect(gpointer instance, const char* signal, Callback callback,
             const std::shared_ptr<WindowState>& window) {
  g_signal_connect_data(
      instance, signal, reinterpret_cast<GCallback>(callback), new WeakWindow(window),
      [](gpointer data, GClosure*) { delete static_cast<WeakWindow*>(data); }, G_CONNECT_DEFAULT);
}

// The handlers kept in files of their own (main thread).
void connect_navigation_policy(const std::shared_ptr<WindowState>& window);
void connect_web_process_restart(const std::shared_ptr<WindowState>& window);

}  // namespace qf::shell::detail
