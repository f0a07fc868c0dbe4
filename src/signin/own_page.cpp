#include "signin/own_page.hpp"

#include "context/settings.hpp"
#include "url/url.hpp"

namespace qf::signin {

bool is_own_panel_address(std::string_view webview_label, std::string_view current_url) {
  if (webview_label != "main") return false;
  const auto panel = url::parse(context::kPanelUrl);
  const auto current = url::parse(current_url);
  return panel && current && current->scheme() == "https" && current->has_host() &&
         panel->has_host() && current->hostname() == panel->hostname();
}

bool is_own_panel_page(const shell::Invocation& call) {
  shell::Window window = call.window;
  const auto current_url = window.current_url();
  return current_url && is_own_panel_address(call.webview_label, *current_url);
}

}  // namespace qf::signin
