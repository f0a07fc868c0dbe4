#include "main/setup.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "main/gate.hpp"
#include "main/init_script.hpp"
#include "main/product_title.hpp"
#include "shared_signin/switch_words.hpp"
#include "signin/startup.hpp"
#include "signin/watcher.hpp"
#include "url/url.hpp"

namespace qf::app {

namespace {

// Whether a text names a web address rather than the embedded page. The entry accepts only
// https addresses on the panel host, also when they are written with capitals or after blanks
// that the URL parser skips; those open like any other web address, with the gate page.
bool begins_with_http(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  if (text.size() < 4) return false;
  constexpr std::string_view kHttp = "http";
  for (std::size_t i = 0; i < kHttp.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kHttp[i]) return false;
  }
  return true;
}

// An address that begins with "http" must parse; the embedded page otherwise.
std::variant<shell::ExternalUrl, shell::EmbeddedPage> main_window_address(
    const std::string& address) {
  if (!begins_with_http(address)) return shell::EmbeddedPage{"index.html"};
  const auto parsed = url::parse(address);
  if (!parsed) {
    std::fputs("invalid start address\n", stderr);
    std::abort();
  }
  return shell::ExternalUrl{parsed->href()};
}

shell::WindowDescription main_window_description(
    std::variant<shell::ExternalUrl, shell::EmbeddedPage> address, const std::string& title,
    std::string init_script) {
  shell::WindowDescription description;
  description.label = "main";
  description.address = std::move(address);
  description.title = title;
  description.width = 1280;
  description.height = 800;
  description.min_width = 480;
  description.min_height = 360;
  description.maximized = true;
  description.visible = true;
  description.init_scripts = {std::move(init_script)};
  return description;
}

}  // namespace

shell::Result<void> run_setup(shell::App& app, const SetupInputs& inputs) {
  const std::string address = signin::startup_address(inputs.start_url);
  auto window_address = main_window_address(address);
  const std::string boot_language = read_installer_language(inputs.installer_key);
  std::string script = panel_init_script(inputs.start_url, boot_language);

  auto description =
      main_window_description(std::move(window_address), inputs.title, std::move(script));
  // A lost web process brings back the start page, never a spent hand-off address.
  if (begins_with_http(inputs.start_url)) {
    if (const auto parsed = url::parse(inputs.start_url)) description.restart_url = parsed->href();
  }
  auto window = app.create_window(description);
  if (!window) return std::unexpected(window.error());

  if (begins_with_http(inputs.start_url)) {
    install_gate_hook(*window, GateCapture{product_title(), inputs.start_url});
  }
  if (morvek::signin::shared_signin_enabled()) {
    signin::install_signout_watch(*window, inputs.start_url);
  }
  return {};
}

}  // namespace qf::app
