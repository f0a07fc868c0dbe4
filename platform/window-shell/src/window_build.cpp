#include "window_build.hpp"

#include <cmath>

#include "command_path.hpp"
#include "native_window.hpp"
#include "owned.hpp"
#include "url/url.hpp"
#include "web_error_status.hpp"
#include "window_signals.hpp"

namespace qf::shell::detail {

namespace {

void fire(WindowState& w, WindowEvent event) {
  // A handler may add handlers; run the ones present now.
  auto handlers = w.event_handlers;
  for (auto& handler : handlers) {
    try {
      handler(event);
    } catch (const std::exception& e) {
      g_printerr("[window-shell] a window event handler failed: %s\n", e.what());
    }
  }
}

bool report_load_failure(WindowState& w, const LoadFailure& failure) {
  auto handlers = w.load_failed_handlers;
  NativeWindow native(w);
  for (auto& handler : handlers) {
    try {
      if (handler(failure, native)) return true;
    } catch (const std::exception& e) {
      g_printerr("[window-shell] a load-failure handler failed: %s\n", e.what());
    }
  }
  return false;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto w = lock(data)) fire(*w, WindowEvent::kFocused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto w = lock(data)) fire(*w, WindowEvent::kUnfocused);
  return FALSE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto w = lock(data);
  if (!w) return FALSE;
  GdkRectangle now{event->x, event->y, event->width, event->height};
  GdkRectangle before = w->last_configure;
  w->last_configure = now;
  if (w->requested_size && std::lround(w->requested_size->width) == now.width &&
      std::lround(w->requested_size->height) == now.height) {
    w->requested_size.reset();
  }
  if (now.x != before.x || now.y != before.y) fire(*w, WindowEvent::kMoved);
  if (now.width != before.width || now.height != before.height) fire(*w, WindowEvent::kResized);
  return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  if (auto w = lock(data)) w->gdk_state = event->new_window_state;
  return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  if (auto w = lock(data)) fire(*w, WindowEvent::kCloseRequested);
  return FALSE;  // the window closes
}

void on_destroy(GtkWidget*, gpointer data) {
  auto w = lock(data);
  if (!w) return;
  w->gone.store(true);
  fire(*w, WindowEvent::kDestroyed);
  // Handlers may hold handles of this window: letting them go breaks the cycle.
  w->event_handlers.clear();
  w->load_failed_handlers.clear();
  end_document_calls(*w);
  w->window = nullptr;
  w->view = nullptr;
  w->content = nullptr;
  auto app = w->app.lock();
  if (!app) return;
  app->listeners.forget_window(w->label);
  bool last = false;
  {
    std::lock_guard guard(app->windows_mutex);
    auto it = app->windows.find(w->label);
    if (it != app->windows.end() && it->second == w) app->windows.erase(it);
    last = app->windows.empty();
  }
  if (last) quit_loop(*app, 0);
}

// The address WebKit shows now, read as the URL parser reads it.
std::optional<url::Url> committed_address(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  auto parsed = url::parse(uri != nullptr ? uri : "");
  return parsed ? std::optional<url::Url>(std::move(*parsed)) : std::nullopt;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto w = lock(data);
  if (!w) return;
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // The address change just before was this navigation's provisional one.
      w->same_document_url.reset();
      w->provisional = true;
      w->tls_failure_reported = false;
      break;
    case WEBKIT_LOAD_COMMITTED: {
      w->provisional = false;
      w->same_document_url.reset();
      w->committed = committed_address(view);
      // A new document: the old one's listeners and unanswered dropped calls are gone with it.
      if (auto app = w->app.lock()) app->listeners.forget_window(w->label);
      end_document_calls(*w);
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      w->provisional = false;
      if (w->same_document_url) {
        auto changed = url::parse(*std::exchange(w->same_document_url, {}));
        w->committed = changed ? std::optional<url::Url>(std::move(*changed)) : std::nullopt;
      }
      break;
    default:
      break;
  }
}

void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto w = lock(data);
  // Outside a provisional load the address changes only within the document (history API,
  // fragment).
  if (!w || w->provisional) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri != nullptr && w->committed && w->committed->href() != uri) {
    // While the view is loading, the change may be the announcement of a navigation whose load
    // starts next, so it counts only once that load has finished without a new one starting.
    if (webkit_web_view_is_loading(view)) {
      w->same_document_url = uri;
    } else {
      w->same_document_url.reset();
      w->committed = committed_address(view);
    }
  }
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* failing_uri, GError* error,
                        gpointer data) {
  auto w = lock(data);
  if (!w) return FALSE;
  w->provisional = false;
  if (w->tls_failure_reported) {
    // Already reported through the TLS signal, and no handler showed its own page.
    w->tls_failure_reported = false;
    return FALSE;
  }
  LoadFailure failure{error != nullptr ? web_error_status(error->domain, error->code) : 0,
                      failing_uri != nullptr ? failing_uri : ""};
  return report_load_failure(*w, failure) ? TRUE : FALSE;
}

gboolean on_load_failed_tls(WebKitWebView*, const char* failing_uri, GTlsCertificate*,
                            GTlsCertificateFlags errors, gpointer data) {
  auto w = lock(data);
  if (!w) return FALSE;
  w->provisional = false;
  LoadFailure failure{tls_error_status(errors), failing_uri != nullptr ? failing_uri : ""};
  if (report_load_failure(*w, failure)) return TRUE;
  w->tls_failure_reported = true;
  return FALSE;
}

void on_inspector_closed(WebKitWebInspector*, gpointer data) {
  if (auto w = lock(data)) w->inspector_shown = false;
}

std::string address_of(const WindowDescription& description, const std::string& asset_scheme) {
  if (const auto* external = std::get_if<ExternalUrl>(&description.address)) return external->url;
  const auto& page = std::get<EmbeddedPage>(description.address);
  return asset_scheme + "://" + std::string(kAssetHost) + "/" + page.path;
}

void add_script(WebKitUserContentManager* content, const std::string& source) {
  UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                              nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

int pixels(double logical) {
  return static_cast<int>(std::lround(std::max(1.0, logical)));
}

}  // namespace

Result<std::shared_ptr<WindowState>> build_window(const std::shared_ptr<AppState>& app,
                                                  const WindowDescription& description) {
  if (description.label.empty()) return std::unexpected(std::string("a window needs a label"));
  if (app->find_window(description.label)) {
    return std::unexpected("a window labelled `" + description.label + "` already exists");
  }
  const auto address = url::parse(address_of(description, app->config.names.asset_scheme));
  if (!address) {
    return std::unexpected("window `" + description.label + "`: the address is no URL");
  }

  auto w = std::make_shared<WindowState>();
  w->label = description.label;
  w->app = app;
  w->restart_url = description.restart_url.empty() ? address->href() : description.restart_url;

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  if (app->config.global_page_api) add_script(content.get(), app->page_api_script);
  for (const auto& script : description.init_scripts) add_script(content.get(), script);

  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app->web_context.get(),
                                   "user-content-manager", content.get(), nullptr));
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  w->window = window;
  w->view = view;
  w->content = content.get();

  // The widget owns the state for as long as it exists.
  g_object_set_data_full(G_OBJECT(window), "qf-window-state", new std::shared_ptr<WindowState>(w),
                         [](gpointer p) { delete static_cast<std::shared_ptr<WindowState>*>(p); });

  gtk_window_set_title(window, description.title.c_str());
  gtk_window_set_default_size(window, pixels(description.width), pixels(description.height));
  if (description.min_width || description.min_height) {
    GdkGeometry geometry{};
    geometry.min_width = pixels(description.min_width.value_or(1));
    geometry.min_height = pixels(description.min_height.value_or(1));
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    w->min_size = {static_cast<double>(geometry.min_width),
                   static_cast<double>(geometry.min_height)};
  }
  if (app->icon) gtk_window_set_icon(window, app->icon.get());
  gtk_window_set_focus_on_map(window, description.focus);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  connect(window, "focus-in-event", on_focus_in, w);
  connect(window, "focus-out-event", on_focus_out, w);
  connect(window, "configure-event", on_configure, w);
  connect(window, "window-state-event", on_window_state, w);
  connect(window, "delete-event", on_delete, w);
  connect(window, "destroy", on_destroy, w);
  connect(view, "load-changed", on_load_changed, w);
  connect(view, "notify::uri", on_uri_changed, w);
  connect(view, "load-failed", on_load_failed, w);
  connect(view, "load-failed-with-tls-errors", on_load_failed_tls, w);
  connect(webkit_web_view_get_inspector(view), "closed", on_inspector_closed, w);
  connect_command_path(w, app->config.names.message_handler);
  connect_navigation_policy(w);
  connect_web_process_restart(w);

  {
    std::lock_guard guard(app->windows_mutex);
    app->windows.emplace(w->label, w);
  }

  if (description.maximized) gtk_window_maximize(window);
  webkit_web_view_load_uri(view, address->href().c_str());
  if (description.visible) {
    gtk_widget_show_all(GTK_WIDGET(window));
    if (description.focus) NativeWindow(*w).focus();
  } else {
    gtk_widget_show(GTK_WIDGET(view));
  }
  return w;
}

}  // namespace qf::shell::detail
