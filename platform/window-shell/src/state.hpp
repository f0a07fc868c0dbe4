#pragma once
// The shell's internal state behind the App, Window and Responder handles.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "events.hpp"
#include "main_queue.hpp"
#include "owned.hpp"
#include "url/url.hpp"
#include "window_shell/app.hpp"

namespace qf::shell::detail {

// One window and its one web view. The label never changes and `gone` may be read anywhere;
// everything else belongs to the main thread. The GTK handles are cleared when the window is
// destroyed.
struct WindowState {
  std::string label;
  std::weak_ptr<AppState> app;
  std::atomic<bool> gone{false};

  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;

  // The last committed main-frame URL, and whether a new document is on its way.
  std::optional<url::Url> committed;
  bool provisional = false;
  // An address change seen while loading: a same-document change, or the provisional address
  // that WebKit announces just before a new load starts.
  std::optional<std::string> same_document_url;
  bool tls_failure_reported = false;

  // The inner size last asked for, until a configure shows it applied; never below min_size,
  // which the window manager keeps to as well.
  std::optional<LogicalSize> requested_size;
  LogicalSize min_size{1, 1};
  GdkRectangle last_configure{};
  GdkWindowState gdk_state = static_cast<GdkWindowState>(0);
  bool inspector_shown = false;

  // Where the window goes again when its web process ends, and when it last did.
  std::string restart_url;
  std::optional<gint64> last_restart;  // monotonic microseconds
  bool restart_pending = false;

  // Page calls without the invoke key from the shown document after the first, which was logged.
  std::size_t keyless_calls = 0;

  std::vector<std::function<void(WindowEvent)>> event_handlers;
  std::vector<std::function<bool(const LoadFailure&, WindowControl&)>> load_failed_handlers;
  // Replies of dropped calls: held unanswered so that the caller's promise stays pending.
  std::deque<ReplyPtr> held_replies;

  [[nodiscard]] std::string committed_url() const {
    return committed ? committed->href() : std::string();
  }
};

struct AppState {
  ShellConfig config;
  std::shared_ptr<MainQueue> main = std::make_shared<MainQueue>();
  // Owned by the shell; set while it exists.
  std::atomic<Runtime*> runtime{nullptr};
  CommandHandler handler;

  std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WindowState>> windows;

  EventListeners listeners;  // main thread only

  // Made when the shell starts; the GLib handles are released on the main thread when it ends.
  std::string invoke_key;
  std::string event_function;  // the page API's hidden event entry, per launch
  std::string page_api_script;
  GObjectPtr<WebKitWebContext> web_context;
  GObjectPtr<GdkPixbuf> icon;
  GMainLoopPtr loop;
  int exit_code = 0;
  bool exit_requested = false;

  std::shared_ptr<WindowState> find_window(const std::string& label) {
    std::lock_guard lock(windows_mutex);
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second;
  }
  std::vector<std::shared_ptr<WindowState>> all_windows() {
    std::lock_guard lock(windows_mutex);
    std::vector<std::shared_ptr<WindowState>> out;
    for (auto& [label, state] : windows) out.push_back(state);
    return out;
  }
  // Writes one diagnostic line with the shell's prefix.
  void log(const std::string& message) const;
};

struct ResponderState {
  std::string command;
  std::weak_ptr<MainQueue> main;
  std::function<void(Answer)> deliver;  // main thread
  std::mutex mutex;
  bool answered = false;

  void answer(Answer answer);
  ~ResponderState();
};

// The shell's error text for a window that no longer exists.
std::string window_gone_text(const std::string& label);

// Quits the loop with code (main thread).
void quit_loop(AppState& app, int code);

}  // namespace qf::shell::detail

namespace qf::shell {
// The state behind a handle, for the shell's own code and tests.
const std::shared_ptr<detail::WindowState>& state_of(const Window& window);
}  // namespace qf::shell
