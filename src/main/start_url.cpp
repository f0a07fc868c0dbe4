#include "main/start_url.hpp"

#include "context/panel_address.hpp"
#include "context/settings.hpp"
#include "main/utf8_text.hpp"

namespace qf::app {

std::string panel_url_text() {
  return std::string(context::kPanelUrl);
}

std::string choose_start_url(std::span<const std::string> args) {
  if (args.empty()) return panel_url_text();
  const std::string& candidate = args.front();
  if (!is_valid_utf8(candidate)) return panel_url_text();
  const auto panel = context::parsed_panel_url();
  const auto parsed = url::parse(candidate);
  if (!panel || !parsed || !context::is_https_on_panel_host(*parsed, *panel))
    return panel_url_text();
  return candidate;
}

}  // namespace qf::app
