// Navigations to schemes that the web view does not show (mailto:, tel: and the like) go to the
// desktop's default handler for the scheme instead; the page stays where it is. Only a user's own
// action may start a handler: a page cannot launch programs by itself, and local files are never
// handed over.
#include <gdk/gdk.h>

#include <memory>
#include <string>

#include "owned.hpp"
#include "url/url.hpp"
#include "window_signals.hpp"

namespace qf::shell::detail {

namespace {

bool shown_in_web_view(std::string_view scheme, std::string_view asset_scheme) {
  return scheme == "https" || scheme == "http" || scheme == "about" || scheme == "data" ||
         scheme == "blob" || scheme == asset_scheme;
}

struct Launch {
  std::string log_prefix;
  std::string scheme;
};

void launch_default_handler(const AppState& app, const std::string& address,
                            const std::string& scheme) {
  GObjectPtr<GdkAppLaunchContext> context(
      gdk_display_get_app_launch_context(gdk_display_get_default()));
  g_app_info_launch_default_for_uri_async(
      address.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
        GError* failure = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &failure)) {
          const GErrorPtr owned(failure);
          // The address itself may hold what a user typed: only its scheme is named.
          g_printerr("%sno desktop handler opened a %s: link\n", launch->log_prefix.c_str(),
                     launch->scheme.c_str());
        }
      },
      new Launch{app.config.names.log_prefix, scheme});
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto w = lock(data);
  auto app = w ? w->app.lock() : nullptr;
  if (!app) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const auto address = url::parse(uri != nullptr ? uri : "");
  if (!address || shown_in_web_view(address->scheme(), app->config.names.asset_scheme)) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  const std::string scheme(address->scheme());
  if (scheme == "file" || !webkit_navigation_action_is_user_gesture(action)) {
    app->log("ignored a " + scheme + ": navigation that no user action asked for (window `" +
             w->label + "`)");
    return TRUE;
  }
  launch_default_handler(*app, address->href(), scheme);
  return TRUE;
}

}  // namespace

void connect_navigation_policy(const std::shared_ptr<WindowState>& window) {
  connect(window->view, "decide-policy", on_decide_policy, window);
}

}  // namespace qf::shell::detail
