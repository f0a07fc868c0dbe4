#include "context/panel_address.hpp"

#include "context/settings.hpp"

namespace qf::context {

std::expected<url::Url, url::UrlError> parsed_panel_url() {
  // The built-in text never changes: it is read once.
  static const auto panel = url::parse(kPanelUrl);
  return panel;
}

bool is_https_on_panel_host(const url::Url& address, const url::Url& panel) {
  return address.scheme() == "https" && address.has_host() && panel.has_host() &&
         address.hostname() == panel.hostname();
}

bool is_own_panel_address(std::string_view webview_label, std::string_view current_url) {
  if (webview_label != "main") return false;
  const auto panel = parsed_panel_url();
  if (!panel) return false;
  const auto current = url::parse(current_url);
  return current && is_https_on_panel_host(*current, *panel);
}

}  // namespace qf::context
