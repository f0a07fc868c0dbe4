// The gate, readiness and further-instance commands.
#include "context/panel_address.hpp"
#include "main/commands.hpp"
#include "os/os.hpp"
#include "os/process.hpp"
#include "window_shell/args.hpp"

namespace qf::app {

shell::Outcome morvek_gate_open(const shell::CommandInput& call, AppServices&) {
  if (!context::is_own_panel_page(call.caller)) {
    return std::unexpected(std::string("gate: not the application's own page"));
  }
  return shell::on_window(call.window, [](shell::WindowControl& window) -> shell::Answer {
    window.show();
    return nullptr;
  });
}

shell::Outcome morvek_app_ready(const shell::CommandInput& call, AppServices&) {
  if (!context::is_own_panel_page(call.caller)) {
    return std::unexpected(std::string("ready: not the application's own page"));
  }
  return nullptr;
}

shell::Outcome morvek_open_app_window(const shell::CommandInput& call, AppServices&) {
  auto address = shell::args::required_string(call, "url");
  if (!address) return std::unexpected(address.error());
  const auto panel = context::parsed_panel_url();
  if (!panel) return std::unexpected(std::string("morvek_open_app_window: no panel address"));
  const auto parsed = url::parse(*address);
  if (!parsed) return std::unexpected(std::string("bad address"));
  if (!context::is_https_on_panel_host(*parsed, *panel)) {
    return std::unexpected(std::string("foreign host refused"));
  }
  const auto program = os::current_exe();
  if (!program) return std::unexpected(program.error());
  // The new instance gets the normalised address as its only argument and our own stdio.
  if (auto started = os::spawn_detached({*program, parsed->href()}, os::StdioSetup{}); !started) {
    return std::unexpected(started.error());
  }
  return nullptr;
}

}  // namespace qf::app
