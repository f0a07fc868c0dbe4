#include "main/own_page.hpp"

#include "main/start_url.hpp"

namespace qf::app {

bool is_own_panel_address(std::string_view webview_label, std::string_view current_url) {
  if (webview_label != "main") return false;
  const auto panel = parsed_panel_url();
  if (!panel) return false;
  const auto current = url::parse(current_url);
  return current && is_https_on_panel_host(*current, *panel);
}

bool is_own_panel_page(const shell::Invocation& call) {
  shell::Window window = call.window;
  const auto current_url = window.current_url();
  return current_url && is_own_panel_address(call.webview_label, *current_url);
}

}  // namespace qf::app
